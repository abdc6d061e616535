// Starting a related record from a list: ask the server for a new record
// (`api/crudFetchId`) and open what it answers. One request at a time per
// button; a failure is only logged with the button's prefix (the request
// client has shown its toast).

import { isRecord } from "../../client/decode/json.ts";
import type { ListServices } from "./services.tsx";

/** The document id a crudFetchId answer names, or null. */
export function answerId(answer: unknown): string | number | null {
  if (!isRecord(answer)) return null;
  const id = answer.document_id;
  return typeof id === "string" || typeof id === "number" ? id : null;
}

export interface OpenNewRequest {
  entity: string;
  document: Record<string, unknown>;
  /** Opens the new record with the document as extra fields. */
  withExtra: boolean;
}

/** Asks for the new record and opens it; settles however the request ends. */
export async function openNew(
  services: Pick<ListServices, "request" | "openBox" | "log">,
  errorPrefix: string,
  { entity, document, withExtra }: OpenNewRequest,
): Promise<void> {
  try {
    const id = answerId(await services.request("api/crudFetchId", { document, entity }));
    if (id === null) throw new Error("the answer names no document");
    if (withExtra) services.openBox(entity, id, { extra: document });
    else services.openBox(entity, id);
  } catch (error: unknown) {
    services.log(errorPrefix, error);
  }
}
