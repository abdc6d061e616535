// A single card (`card_fragment`) over the one object at `section_key` of
// the record (an order's site). Its cells are shown read-only: the object
// belongs to another record, and an edit here would have nowhere to go.
// Without an object an editable view shows a placeholder whose handle drags
// the document's own record.

import { useCallback, useMemo, useState } from "react";
import { isRecord, idText } from "../../client/decode/json.ts";
import type { DifferenceMap } from "../document/rules.ts";
import { useColumnCount } from "../document/useColumnCount.ts";
import { CardFrame } from "./Card.tsx";
import { DragHandle } from "./DragHandle.tsx";
import type { ListSectionProps } from "./ListSection.tsx";
import { dragStartOf } from "./listEditor.ts";
import { cardClasses, headerStatusClass } from "./rows.ts";
import { useListServices } from "./services.tsx";

export type SingleCardProps = Omit<ListSectionProps, "memoRows">;

/** The entries of a difference map under `key.`, with the prefix removed. */
export function statusesUnder(differences: DifferenceMap | null | undefined, key: string) {
  const result: DifferenceMap = {};
  if (!differences) return result;
  for (const [path, status] of Object.entries(differences)) {
    if (path.startsWith(`${key}.`)) result[path.slice(key.length + 1)] = status;
  }
  return result;
}

const ignore = () => undefined;

export function SingleCard({
  section,
  record,
  onChange,
  readOnly,
  differences,
  entity,
}: SingleCardProps) {
  const { openIds } = useListServices();
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const columns = useColumnCount(box);
  const [dragging, setDragging] = useState(false);
  const key = section.section_key ?? "";
  const given = section.section_card_schema;
  const schema = useMemo(() => (isRecord(given) ? given : {}), [given]);
  const value = key === "" ? undefined : record[key];
  const dragRecord = useCallback(
    () => dragStartOf(schema, record, record, entity, key),
    [schema, record, entity, key],
  );
  if (!isRecord(value)) {
    if (readOnly || entity === "" || key === "") return null;
    const placeholder =
      typeof schema.card_empty_placeholder === "string" && schema.card_empty_placeholder !== ""
        ? schema.card_empty_placeholder
        : "Missing";
    return (
      <div className={cardClasses({}, { dragging }).join(" ") + " lc--placeholder"} ref={setBox}>
        <div className="lc__header">
          <div className="lc__header-left">
            <DragHandle start={dragRecord} onDragging={setDragging} />
            <span className="lc__item os-tag">{placeholder}</span>
          </div>
        </div>
      </div>
    );
  }
  const id = idText(value._id);
  const status = differences?.[key];
  const removable =
    !readOnly && section.section_readonly !== true && schema.card_hide_remove !== true;
  const label = section.section_label;
  return (
    <div ref={setBox}>
      {typeof label === "string" && label !== "" && <span className="os-label">{label}</span>}
      <CardFrame
        schema={schema}
        row={value}
        columns={columns}
        className={cardClasses(value, { opened: id !== null && openIds.has(id) }).join(" ")}
        headerClass={headerStatusClass(status)}
        lead={null}
        remove={
          removable
            ? {
                inactive: false,
                onClick: () => {
                  onChange(key, null);
                },
              }
            : null
        }
        statuses={statusesUnder(differences, key)}
        body
        readOnly
        onCell={ignore}
      />
    </div>
  );
}
