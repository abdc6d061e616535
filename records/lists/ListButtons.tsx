// The full-width buttons under a list's selector: one starts a related
// record (`section_list_fetch_id`), one appends a row built from a template
// (`section_list_push`).

import { useRef, useState } from "react";
import { openNew } from "./openNew.ts";
import { useListServices } from "./services.tsx";
import { resolveRecordTemplate } from "./templates.ts";

export const FETCH_ID_ERROR = "[ListFetchIdButton]";

/** The fetch-id button's text: its label, else "ADD " and the entity in capitals. */
export function fetchIdLabel(config: Record<string, unknown>): string {
  const label = config.list_fetch_id_label;
  if (typeof label === "string" && label !== "") return label;
  const entity = typeof config.list_fetch_id_entity === "string" ? config.list_fetch_id_entity : "";
  return `ADD ${entity.toUpperCase()}`;
}

export function ListFetchIdButton({
  config,
  record,
}: {
  config: Record<string, unknown>;
  record: Record<string, unknown>;
}) {
  const services = useListServices();
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const entity = typeof config.list_fetch_id_entity === "string" ? config.list_fetch_id_entity : "";
  return (
    <button
      type="button"
      className="os-btn lc-add"
      onClick={() => {
        if (entity === "" || running.current) return;
        running.current = true;
        setBusy(true);
        const document = resolveRecordTemplate(config.list_fetch_id_defaults, { self: record });
        void openNew(services, FETCH_ID_ERROR, { entity, document, withExtra: true }).finally(
          () => {
            running.current = false;
            setBusy(false);
          },
        );
      }}
    >
      <span className="lc-add__plus">+</span>
      {busy ? "…" : fetchIdLabel(config)}
    </button>
  );
}

/** The push definition's row template: every field but its label. */
export function pushTemplate(config: Record<string, unknown>): Record<string, unknown> {
  const template: Record<string, unknown> = { ...config };
  delete template.list_push_label;
  return template;
}

export function ListPushButton({
  config,
  onPush,
}: {
  config: Record<string, unknown>;
  onPush: (row: Record<string, unknown>) => void;
}) {
  const label = typeof config.list_push_label === "string" ? config.list_push_label : "";
  return (
    <button
      type="button"
      className="os-btn lc-add"
      onClick={() => {
        onPush(pushTemplate(config));
      }}
    >
      <span className="lc-add__plus">+</span>
      {label === "" ? "ADD" : label}
    </button>
  );
}
