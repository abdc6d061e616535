// The title a window shows for a record until the document view sets its
// own: the preloaded record's title or number.

export function recordTitleOf(answer: unknown): string | null {
  if (answer === null || typeof answer !== "object") return null;
  const record = answer as Record<string, unknown>;
  for (const field of ["document_title", "document_number"]) {
    const value = record[field];
    if (typeof value === "string" && value !== "") return value;
  }
  return null;
}
