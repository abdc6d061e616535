// Above a list: pick a record (a stock item, a company) with the search box
// and get a new row built from it, first in the list; or start a new record
// of that entity with "new".

import { useRef, useState } from "react";
import { isRecord, recordsOf } from "../../client/decode/json.ts";
import { SearchBox } from "../fields/SearchBox.tsx";
import type { SearchRecord } from "../fields/searchHits.ts";
import { openNew } from "./openNew.ts";
import type { Row } from "./rows.ts";
import { useListServices } from "./services.tsx";
import { resolveRecordTemplate } from "./templates.ts";

export const SELECT_ERROR = "ItemSelector select error:";
export const NEW_ERROR = "ItemSelector new error:";

export interface ItemSelectorProps {
  /** `section_item_select`. */
  config: Record<string, unknown>;
  /** The document's record (`$target` of the template; the source of `new_item_defaults`). */
  record: Record<string, unknown>;
  /** Adds the built row (first in the list, as a temp row). */
  onAdd: (row: Row) => void;
}

function hitId(hit: SearchRecord): string | null {
  const id = (hit as Record<string, unknown>)._id;
  if (typeof id === "string" && id !== "") return id;
  return typeof id === "number" ? String(id) : null;
}

export function ItemSelector({ config, record, onAdd }: ItemSelectorProps) {
  const services = useListServices();
  const { request, log } = services;
  const choices = recordsOf(config.item_select_entities).filter(
    (choice) => typeof choice.value === "string" && choice.value !== "",
  );
  const fixed = typeof config.item_select_entity === "string" ? config.item_select_entity : "";
  const [chosen, setChosen] = useState("");
  const entity = choices.length > 0 ? chosen : fixed;
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  // A new key empties the search box after each pick.
  const [round, setRound] = useState(0);

  const pick = (hit: SearchRecord | null) => {
    if (hit === null || entity === "" || running.current) return;
    const id = hitId(hit);
    if (id === null) return;
    running.current = true;
    setBusy(true);
    request("api/selectedDocument", { document_id: id, document_model: entity })
      .then((answer) => {
        const doc = isRecord(answer) && isRecord(answer.doc) ? answer.doc : null;
        if (doc === null) throw new Error("the answer holds no document");
        const defaults = config.item_select_defaults;
        onAdd(
          defaults === "__self"
            ? { ...doc }
            : resolveRecordTemplate(defaults, { self: doc, target: record }),
        );
      })
      .catch((error: unknown) => {
        log(SELECT_ERROR, error);
      })
      .finally(() => {
        running.current = false;
        setBusy(false);
        setRound((value) => value + 1);
      });
  };

  const startNew = () => {
    if (entity === "" || running.current) return;
    running.current = true;
    setBusy(true);
    const document = resolveRecordTemplate(config.new_item_defaults, { self: record });
    void openNew(services, NEW_ERROR, { entity, document, withExtra: true }).finally(() => {
      running.current = false;
      setBusy(false);
    });
  };

  const placeholder =
    typeof config.item_select_placeholder === "string" && config.item_select_placeholder !== ""
      ? config.item_select_placeholder
      : "Search";
  const idle = entity === "" || busy;
  return (
    <div className="lc-select">
      {choices.length > 0 && (
        <select
          className="sw-input lc-select__entity"
          aria-label="select item"
          value={chosen}
          onChange={(event) => {
            setChosen(event.target.value);
          }}
        >
          <option value="">select item</option>
          {choices.map((choice) => (
            <option key={String(choice.value)} value={String(choice.value)}>
              {typeof choice.label === "string" ? choice.label : String(choice.value)}
            </option>
          ))}
        </select>
      )}
      <div className={["lc-select__search", idle ? "lc-select__search--idle" : ""].join(" ")}>
        <SearchBox
          key={`${entity}:${round}`}
          request={request}
          entity={entity === "" ? undefined : entity}
          value={null}
          onChange={pick}
          placeholder={placeholder}
          resultsDepth={2}
          disabled={idle}
        />
      </div>
      <button type="button" className="os-btn lc-select__new" disabled={idle} onClick={startNew}>
        {busy ? "…" : "new"}
      </button>
    </div>
  );
}
