// An item of a card's header: a button that opens the document the row
// names, a button that starts a new record from the row, or a tag, each in
// the colour `card_header_colors` gives its label.

import { useRef, useState } from "react";
import { isRecord } from "../../client/decode/json.ts";
import { statusClass, type DifferenceMap } from "../document/rules.ts";
import { pieceText, resolveHeaderDefaults, resolveTextTemplate } from "./templates.ts";
import { openNew } from "./openNew.ts";
import { useListServices } from "./services.tsx";

export const HEADER_FETCH_ERROR = "[HeaderItem] crudFetchId error:";

export interface HeaderItemProps {
  item: Record<string, unknown>;
  /** The row (or record) the templates read. */
  source: unknown;
  /** The source's field statuses (snapshots). */
  statuses?: DifferenceMap | undefined;
}

function textOrNull(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  const text = pieceText(value);
  return text === "" ? null : text;
}

export function HeaderItem({ item, source, statuses }: HeaderItemProps) {
  const services = useListServices();
  const { openBox } = services;
  const busy = useRef(false);
  const [, setBusy] = useState(false);
  const label = textOrNull(resolveTextTemplate(item.card_header_label, source));
  const openId = textOrNull(resolveTextTemplate(item.card_header_open_key, source));
  const openEntity = textOrNull(resolveTextTemplate(item.card_header_open_entity, source));
  const colors = isRecord(item.card_header_colors) ? item.card_header_colors : null;
  const colour = label !== null && colors ? colors[label] : undefined;
  const colourClass = typeof colour === "string" ? colour : "";
  const key = typeof item.section_key === "string" ? item.section_key : "";
  const status = key === "" ? null : statusClass(statuses?.[key]);
  const classes = (...names: (string | null)[]) => names.filter(Boolean).join(" ");

  if (openId !== null && openEntity !== null) {
    return (
      <button
        type="button"
        className={classes("lc__item", "os-tag", "lc__item--open", colourClass, status)}
        onClick={() => {
          openBox(openEntity, openId);
        }}
      >
        {label ?? "open"}
      </button>
    );
  }
  if (isRecord(item.card_header_open_defaults) && openEntity !== null) {
    const defaults = item.card_header_open_defaults;
    return (
      <button
        type="button"
        className={classes("lc__item", "os-tag", "lc__item--new", colourClass, status)}
        onClick={() => {
          if (busy.current) return;
          busy.current = true;
          setBusy(true);
          const document = resolveHeaderDefaults(defaults, source);
          void openNew(services, HEADER_FETCH_ERROR, {
            entity: openEntity,
            document,
            withExtra: false,
          }).finally(() => {
            busy.current = false;
            setBusy(false);
          });
        }}
      >
        {label ?? "new"}
      </button>
    );
  }
  if (label === null) return null;
  return <span className={classes("lc__item", "os-tag", colourClass, status)}>{label}</span>;
}
