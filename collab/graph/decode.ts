// The answer of `api/buildGraph` as typed groups. Anything that is not a
// list of groups counts as no groups; rows without an entity or an id are
// left out, since they could not be opened.

import { idText, nonEmptyString, recordsOf, stringOf } from "../../client/decode/json.ts";

export interface GraphRow {
  entity: string;
  id: string;
  entity_label: string;
  document_title: string;
}

export interface GraphGroup {
  /** The group's `key`, else its `label`, else its place. */
  key: string;
  label: string;
  rows: GraphRow[];
}

export function readGraphGroups(answer: unknown): GraphGroup[] {
  const groups =
    answer !== null && typeof answer === "object"
      ? (answer as Record<string, unknown>).graph_groups
      : undefined;
  return recordsOf(groups).map((group, index) => {
    const label = stringOf(group.label) ?? "";
    const rows = recordsOf(group.rows).flatMap((row) => {
      const entity = nonEmptyString(row.entity);
      const id = idText(row.id);
      if (entity === undefined || id === null) return [];
      return [
        {
          entity,
          id,
          entity_label: stringOf(row.entity_label) ?? entity,
          document_title: stringOf(row.document_title) ?? "",
        },
      ];
    });
    return {
      key: nonEmptyString(group.key) ?? nonEmptyString(label) ?? String(index),
      label,
      rows,
    };
  });
}
