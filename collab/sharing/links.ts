// A record's shares as `api/linkFetch` and `api/linkEdit` answer them
// (`link_docs`), read into the rows of the share tool's history.

import { asRecord, firstText, idText, isRecord, recordsOf } from "../../client/decode/json.ts";

export interface SentLink {
  id: string;
  /** The recipient's name, else their staff record's title, else "—". */
  sentTo: string;
  createdDate: unknown;
  /** When the recipient opened it; null while unseen. */
  seenDate: unknown;
  /** The sharer's name, else "—". */
  sentBy: string;
}

/** The `link_docs` of an answer, or null when the answer carries none. */
export function readLinkDocs(answer: unknown): SentLink[] | null {
  if (!isRecord(answer) || !Array.isArray(answer.link_docs)) return null;
  return recordsOf(answer.link_docs).flatMap((doc) => {
    const id = idText(doc._id);
    if (id === null) return [];
    const user = asRecord(doc.link_user);
    return [
      {
        id,
        sentTo: firstText(user?.user_full_name, user?.document_title) ?? "—",
        createdDate: doc.created_date ?? null,
        seenDate: doc.link_seen_date ?? null,
        sentBy: firstText(asRecord(doc.created_by)?.user_full_name) ?? "—",
      },
    ];
  });
}
