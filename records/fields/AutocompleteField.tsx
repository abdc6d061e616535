// The autocomplete field: a search box over the section's entity, limited to
// the children of a parent field's record when the section names one, with
// buttons to open the chosen record or make a new one. The rules live in
// autocomplete.ts.

import { useMemo, useState } from "react";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import { useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";
import {
  autocompleteSettings,
  chosenRecord,
  createNewRecord,
  parentIdOf,
  storedRecord,
} from "./autocomplete.ts";
import { SearchBox } from "./SearchBox.tsx";
import type { SearchRecord } from "./searchHits.ts";
import type { FieldEditorProps } from "./types.ts";

const consoleLog = (prefix: string, error: unknown) => {
  console.error(prefix, error);
};

export function AutocompleteField({
  section,
  value,
  onChange,
  record,
  readOnly,
}: FieldEditorProps) {
  const { postFetch } = useConfigStore();
  const entityMap = useConfigSelector((state) => state.entityMap);
  const { openBox } = useWorkSpaceActions();
  const settings = useMemo(() => autocompleteSettings(section), [section]);
  const key = section.section_key ?? "";
  const label = section.section_label ?? "";
  const locked = readOnly || section.section_readonly === true || key === "";
  const parentId = settings.parentKey === null ? null : parentIdOf(record, settings.parentKey);
  const waitingForParent = settings.parentKey !== null && parentId === null;
  const [choosing, setChoosing] = useState(false);

  const [makeNew] = useState(createNewRecord);

  const chosen = chosenRecord(value);
  const choose = (hit: SearchRecord | null) => {
    if (hit === null || typeof hit.document_model !== "string" || hit.document_model === "") {
      onChange(key, hit);
      return;
    }
    setChoosing(true);
    void storedRecord(hit, postFetch).then((stored) => {
      setChoosing(false);
      onChange(key, stored);
    });
  };

  return (
    <div className="sw-field sw-autocomplete" data-field={key}>
      {(label !== "" || (settings.helper && !locked)) && (
        <div className="sw-label-row">
          {label !== "" && <span className="os-label">{label}</span>}
          {settings.helper && !locked && (
            <button
              type="button"
              className="os-btn os-btn--label"
              onClick={() => {
                if (settings.helper) onChange(settings.helper.key, settings.helper.value);
              }}
            >
              {settings.helper.label}
            </button>
          )}
        </div>
      )}
      <SearchBox
        request={postFetch}
        entity={settings.entity || undefined}
        parentId={parentId}
        tags={settings.tags}
        value={chosen}
        onChange={choose}
        displayKey={settings.displayKey}
        placeholder="Search"
        resultsDepth={settings.depth}
        layout={typeof section.section_layout === "string" ? section.section_layout : undefined}
        entityName={(entity) => entityMap[entity] ?? entity}
        disabled={locked || waitingForParent || choosing}
        disabledPlaceholder={waitingForParent ? settings.disabledPlaceholder : undefined}
        ariaLabel={label || undefined}
        onOpen={(opened) => {
          const id = opened._id;
          if (typeof id === "string" || typeof id === "number") {
            openBox(settings.entity, id, { extra: opened });
          }
        }}
        onNew={
          settings.canNew && !locked && settings.entity !== ""
            ? () => {
                void makeNew(settings.entity, { request: postFetch, openBox, log: consoleLog });
              }
            : undefined
        }
      />
    </div>
  );
}
