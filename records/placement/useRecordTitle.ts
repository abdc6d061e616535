// The title a window shows for a record until the document view sets its own:
// the preloaded record's title or number, else the same read from the server
// once per record.

import { useEffect, useState } from "react";
import { useConfigStore } from "../config/ConfigProvider.tsx";

export function recordTitleOf(answer: unknown): string | null {
  if (answer === null || typeof answer !== "object") return null;
  const record = answer as Record<string, unknown>;
  for (const field of ["document_title", "document_number"]) {
    const value = record[field];
    if (typeof value === "string" && value !== "") return value;
  }
  return null;
}

/** Null while unknown; `entity` null or an empty id fetches nothing. */
export function useRecordTitle(
  entity: string | null,
  documentId: string,
  preloaded: unknown,
): string | null {
  const { postFetch } = useConfigStore();
  const known = recordTitleOf(preloaded);
  const [fetched, setFetched] = useState<string | null>(null);

  useEffect(() => {
    if (known !== null || entity === null || documentId === "") return;
    let current = true;
    postFetch("api/crudFetch", { document_id: documentId, entity }).then(
      (answer) => {
        if (current) setFetched(recordTitleOf(answer));
      },
      (error: unknown) => {
        console.error("useRecordTitle fetch error:", error);
      },
    );
    return () => {
      current = false;
    };
  }, [postFetch, entity, documentId, known]);

  return known ?? fetched;
}
