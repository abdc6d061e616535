// The address a URL field opens in the system browser.

/**
 * The trimmed value with `https://` put in front unless it already begins
 * with `http://` or `https://` (any letter case); null when empty.
 */
export function addressToOpen(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  if (trimmed === "") return null;
  return /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}
