// What a row of the top-bar search shows for a hit. Number, title, sub title
// and description show the field's highlight snippet when the hit has one
// (split into marked and plain pieces, never read as markup), otherwise the
// field's text as one plain piece. Sub title, description and the stored-text
// passage are absent when the hit has neither text nor snippet for them.

import type { HighlightField, SearchHit } from "../decode/searchHits.ts";
import { splitHighlight, type HighlightPiece } from "../fields/highlight.ts";

export type { HighlightPiece } from "../fields/highlight.ts";

export interface HitDisplay {
  /** The entity's display name from the session's `entityMap`, else the entity itself. */
  entity: string;
  number: HighlightPiece[];
  title: HighlightPiece[];
  subTitle: HighlightPiece[] | null;
  description: HighlightPiece[] | null;
  passage: HighlightPiece[] | null;
  tags: string[];
}

function fieldPieces(
  hit: SearchHit,
  field: HighlightField,
  text: string | undefined,
): HighlightPiece[] | null {
  const snippet = hit.highlights[field];
  if (snippet !== undefined) return splitHighlight(snippet, ["mark"]);
  return text === undefined ? null : [{ text, marked: false }];
}

export function hitDisplay(
  hit: SearchHit,
  entityMap: Readonly<Record<string, string>>,
): HitDisplay {
  const label = Object.hasOwn(entityMap, hit.entity) ? entityMap[hit.entity] : undefined;
  return {
    entity: label !== undefined && label !== "" ? label : hit.entity,
    number: fieldPieces(hit, "document_number", hit.number) ?? [],
    title: fieldPieces(hit, "document_title", hit.title) ?? [],
    subTitle: fieldPieces(hit, "document_sub_title", hit.subTitle),
    description: fieldPieces(hit, "document_description", hit.description),
    passage: hit.passage === undefined ? null : splitHighlight(hit.passage, ["mark"]),
    tags: hit.tags,
  };
}
