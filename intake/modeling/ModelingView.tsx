// The modeling view: the tree on the left, the chosen table's fields in the
// centre and the chosen item's detail on the right, all inside a drop area
// that starts uploads. Table and zone requests are numbered like the tree's
// loads, so only the item chosen last is shown.

import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { asRecord, recordsOf } from "../../client/decode/json.ts";
import { DROP_PATHS_EVENT, useDropTargets } from "../../collab/index.ts";
import type { PostFetch } from "../../client/request/request.ts";
import { useRightColumnWidth, type WidthStorage } from "../../client/ui/rightColumn.ts";
import { FieldBrief, GroupBrief, TableBrief } from "../review/Briefs.tsx";
import { FieldCards } from "../review/FieldCards.tsx";
import { intakeFilesOf, type IntakeFile } from "../upload/pathFiles.ts";
import { useUploadEngine, useUploadRows } from "../upload/useUploadEngine.ts";
import {
  INTAKE_ID,
  INTAKE_TITLE,
  isZoneKind,
  itemId,
  itemTitle,
  listLoomLevel,
  type LoomItem,
} from "./loom.ts";
import { TreeList, type TreeListHandle } from "./TreeList.tsx";
import "./modeling.css";

interface TableSelection {
  item: LoomItem;
  /** Null until the fields have arrived. */
  fields: LoomItem[] | null;
}

/**
 * Whether a drag carries files. The host's web view names a drag of desktop
 * files by its URI list only.
 */
function carriesFiles(event: DragEvent): boolean {
  const types = Array.from(event.dataTransfer.types);
  return types.includes("Files") || types.includes("text/uri-list");
}

/** The view's entry in the page's drop targets, under the document windows that float above it. */
export const MODELING_DROP_TARGET = "intake-modeling";

export const RIGHT_WIDTH_KEY = "os_dock_right_width";

export function ModelingView({
  postFetch,
  storage,
}: {
  postFetch: PostFetch;
  storage: WidthStorage;
}) {
  const { width, onPointerDown } = useRightColumnWidth(storage, RIGHT_WIDTH_KEY);
  const engine = useUploadEngine();
  const rows = useUploadRows(engine);
  const tree = useRef<TreeListHandle>(null);
  const input = useRef<HTMLInputElement>(null);
  const choice = useRef(0);
  const [zone, setZone] = useState<LoomItem | null>(null);
  const [table, setTable] = useState<TableSelection | null>(null);
  const [fieldId, setFieldId] = useState<string | null>(null);
  const [dragDepth, setDragDepth] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const dropTargets = useDropTargets();

  useEffect(() => {
    void engine.reloadServerRows();
  }, [engine]);

  const list = useCallback(
    async (levelId: string | null) => {
      if (levelId !== INTAKE_ID) return listLoomLevel(postFetch, levelId);
      await engine.reloadServerRows();
      return [];
    },
    [postFetch, engine],
  );

  function openTable(item: LoomItem) {
    choice.current += 1;
    const mine = choice.current;
    setZone(null);
    setFieldId(null);
    setTable({ item, fields: null });
    postFetch("api/loomChildrenFetch", { parentId: itemId(item) }).then(
      (answer) => {
        if (mine === choice.current) setTable({ item, fields: recordsOf(asRecord(answer)?.items) });
      },
      (error: unknown) => {
        console.error("MesraView: failed to fetch table fields", error);
        if (mine === choice.current) setTable({ item, fields: [] });
      },
    );
  }

  function openZone(item: LoomItem) {
    if (!isZoneKind(item)) return;
    choice.current += 1;
    const mine = choice.current;
    setTable(null);
    setFieldId(null);
    setZone(item);
    postFetch("api/loomFetchOne", { id: itemId(item) }).then(
      (answer) => {
        const full = asRecord(asRecord(answer)?.item);
        if (full && mine === choice.current) setZone(full);
      },
      (error: unknown) => {
        console.error("MesraView: failed to fetch zone detail", error);
      },
    );
  }

  const chosenField = table?.fields?.find((field) => itemId(field) === fieldId) ?? null;

  const startUploads = useCallback(
    (files: IntakeFile[]) => {
      if (files.length === 0) return;
      tree.current?.navigateTo(INTAKE_ID, INTAKE_TITLE);
      void engine.upload(files);
    },
    [engine],
  );

  // Files dropped from the desktop reach the page as paths, through the
  // page's drop targets (the drop event itself carries none in the host).
  useEffect(() => {
    const element = root.current;
    if (!dropTargets || !element) return;
    dropTargets.register(MODELING_DROP_TARGET, element);
    dropTargets.setFileDropHandler(MODELING_DROP_TARGET, (files) => {
      startUploads(intakeFilesOf(files));
    });
    const endDrag = () => {
      setDragDepth(0);
    };
    window.addEventListener(DROP_PATHS_EVENT, endDrag);
    return () => {
      window.removeEventListener(DROP_PATHS_EVENT, endDrag);
      dropTargets.unregister(MODELING_DROP_TARGET);
    };
  }, [dropTargets, startUploads]);

  return (
    <div
      ref={root}
      className="intake-view"
      data-testid="modeling-view"
      onDragEnter={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        setDragDepth((depth) => depth + 1);
      }}
      onDragLeave={(event) => {
        if (carriesFiles(event)) setDragDepth((depth) => Math.max(0, depth - 1));
      }}
      onDragOver={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
      }}
      onDrop={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        event.stopPropagation();
        setDragDepth(0);
        startUploads(Array.from(event.dataTransfer.files));
      }}
    >
      <TreeList
        ref={tree}
        list={list}
        uploadRows={rows}
        activeTableId={table ? itemId(table.item) : null}
        onTable={openTable}
        onZone={openZone}
        onNewImport={() => input.current?.click()}
      />
      <section className="intake-view__centre" data-testid="modeling-centre">
        {table && (
          <FieldCards
            title={itemTitle(table.item)}
            fields={table.fields}
            selectedId={fieldId}
            onSelect={setFieldId}
          />
        )}
      </section>
      <div className="intake-view__handle" onPointerDown={onPointerDown} />
      <aside className="intake-view__right" data-testid="modeling-detail" style={{ width }}>
        {zone ? (
          <GroupBrief item={zone} />
        ) : chosenField ? (
          <FieldBrief field={chosenField} />
        ) : (
          table && <TableBrief item={table.item} />
        )}
      </aside>
      <input
        ref={input}
        type="file"
        multiple
        hidden
        data-testid="intake-file-input"
        onChange={(event) => {
          const files = Array.from(event.currentTarget.files ?? []);
          event.currentTarget.value = "";
          startUploads(files);
        }}
      />
      {dragDepth > 0 && (
        <div className="intake-view__veil" data-testid="intake-drop-overlay">
          <div className="intake-view__drop-card">Drop file to import</div>
        </div>
      )}
    </div>
  );
}
