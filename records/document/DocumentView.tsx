// The content of a document window: attaches to the record's workspace, lays
// the record out as its server layout says, runs the layout's calculations in
// the isolated evaluator, and tells the window frame its title, save state
// and box configuration. The rules live in rules.ts and calculations.ts.

import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { DiagnosticLog } from "../config/configStore.ts";
import type { SelectOption } from "../config/types.ts";
import { windowTitle } from "../decode/recordTitle.ts";
import { readWorkspaceSchema, type WorkspaceSchema } from "../decode/schema.ts";
import { conflictConcerns } from "../workspace/merge.ts";
import type { DocRecord } from "../workspace/types.ts";
import { useWorkspace } from "../workspace/useWorkspace.ts";
import { actionFlightOf, createActionRoutine } from "../workspace/actions.ts";
import { useWorkspaceRegistry } from "../workspace/WorkspaceRegistryProvider.tsx";
import { useOpenBox } from "../placement/WorkSpaceProvider.tsx";
import type { GivenRecord, WorkspaceConflict } from "../workspace/workspace.ts";
import { FieldEditor } from "../fields/FieldEditor.tsx";
import { defaultFieldServices, FieldServicesContext } from "../fields/services.tsx";
import { ListSectionView } from "../lists/ListSectionView.tsx";
import {
  defaultListServices,
  ListServicesContext,
  type ListServices,
  type WindowListServices,
} from "../lists/services.tsx";
import { ConflictNote } from "./ConflictNote.tsx";
import {
  COMPILE_ERROR,
  createCalculationRunner,
  resultChanges,
  type CalculationRunner,
} from "./calculations.ts";
import { createWorkerEvaluator, type CalculationEvaluator } from "./evaluator.ts";
import {
  FIELD_SECTION_TYPES,
  isSectionShown,
  readOnlySection,
  slotSpan,
  slotStatusClass,
  statusClass,
  tabSection,
  tabState,
  valueAtPath,
  type DifferenceMap,
} from "./rules.ts";
import { useColumnCount } from "./useColumnCount.ts";
import {
  boxConfigCtx,
  graphRefsOf,
  type ReminderCtx,
  type WindowController,
} from "./windowController.ts";
import "./document.css";

export interface DocumentViewProps {
  entity: string;
  /** None for snapshots. */
  documentId?: string | null | undefined;
  /** Snapshots only: the record they show. */
  record?: GivenRecord | null | undefined;
  readOnly?: boolean | undefined;
  /** Snapshots only: field path to status, and tab value to status. */
  differences?: DifferenceMap | null | undefined;
  tabSummaries?: DifferenceMap | null | undefined;
  /**
   * Snapshots only: drawn under the field or list section with this key
   * (the controls that restore it into the live record).
   */
  sectionExtra?: ((key: string) => ReactNode) | undefined;
  controller?: WindowController | undefined;
  /** The frame's raw switch: the record as JSON. */
  raw?: boolean | undefined;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  globalSelects?: Record<string, SelectOption[]> | undefined;
  /** Makes the calculation evaluator; a worker by default, null where none can run. */
  createEvaluator?: (() => CalculationEvaluator | null) | undefined;
  log?: DiagnosticLog | undefined;
  /** What list sections reach outside the record: the window's openBox, the open documents, entity names. */
  lists?: WindowListServices | undefined;
}

function defaultEvaluator(): CalculationEvaluator | null {
  return typeof Worker === "undefined" ? null : createWorkerEvaluator();
}

const consoleLog: DiagnosticLog = (prefix, error) => {
  console.error(prefix, error);
};

const NO_SELECTS: Record<string, SelectOption[]> = {};

export function DocumentView(props: DocumentViewProps) {
  const { entity, controller, readOnly = false, raw = false, differences, tabSummaries } = props;
  const documentId = props.documentId ?? null;
  const log = props.log ?? consoleLog;
  const globalSelects = props.globalSelects ?? NO_SELECTS;
  const workspace = useWorkspace(entity, documentId, {
    record: props.record,
    readOnly,
    postFetch: props.postFetch,
  });
  const { data, boxConfig, loading, saving, hasUnsavedChanges, updateField, setData } = workspace;
  const { conflicts, keepMine, takeTheirs } = workspace;
  // Decoded once per box configuration: the frame's contexts follow the schema's identity.
  const schema = useMemo(() => readWorkspaceSchema(boxConfig), [boxConfig]);

  useFrameContexts(controller, {
    data,
    schema,
    documentId,
    entity,
    readOnly,
    saving,
    hasUnsavedChanges,
  });
  useActionHandler(controller, {
    documentId,
    readOnly,
    updateField,
    postFetch: props.postFetch,
    log,
  });

  // Calculations: compiled when the schema changes, run on every change of the record.
  const sourcesKey = JSON.stringify(schema?.calculations ?? []);
  const latest = useRef(data);
  const runner = useRef<CalculationRunner | null>(null);
  const logRef = useRef(log);
  const makeEvaluator = useRef(props.createEvaluator ?? defaultEvaluator);
  useEffect(() => {
    logRef.current = log;
  }, [log]);
  useEffect(() => {
    const sources = JSON.parse(sourcesKey) as string[];
    if (sources.length === 0) return;
    const evaluator = makeEvaluator.current();
    if (!evaluator) {
      logRef.current(COMPILE_ERROR, new Error("no isolated evaluator is available"));
      return;
    }
    const made = createCalculationRunner({
      evaluator,
      log: (prefix, error) => {
        logRef.current(prefix, error);
      },
      latest: () => latest.current,
      apply: (result) => {
        setData((current) =>
          current !== null && resultChanges(result, current) ? { ...current, ...result } : current,
        );
      },
    });
    made.setSources(sources);
    runner.current = made;
    return () => {
      made.dispose();
      runner.current = null;
    };
  }, [sourcesKey, setData]);
  useEffect(() => {
    latest.current = data;
    if (data && !raw) runner.current?.run(data);
  }, [data, raw, sourcesKey, setData]);

  const fieldServices = useMemo(() => ({ ...defaultFieldServices, log }), [log]);
  const { openBox, openIds, entityName, timeZone } = props.lists ?? {};
  const listServices = useMemo<ListServices>(
    () => ({
      ...defaultListServices,
      request: props.postFetch,
      log,
      globalSelects,
      ...(openBox ? { openBox } : {}),
      ...(openIds ? { openIds } : {}),
      ...(entityName ? { entityName } : {}),
      ...(timeZone ? { timeZone } : {}),
    }),
    [props.postFetch, log, globalSelects, openBox, openIds, entityName, timeZone],
  );
  const [body, setBody] = useState<HTMLDivElement | null>(null);
  const columns = useColumnCount(body);

  if (loading) return <div className="sw-loading">Loading…</div>;
  if (data === null) return <div className="sw-loading">Failed to load document.</div>;
  const sections = schema?.sections;
  if (raw || !sections) return <pre className="sw-raw">{JSON.stringify(data, null, 2)}</pre>;

  const tabs = tabSection(sections);
  const tab = tabs ? tabState(tabs, data) : null;
  const active = tab?.active ?? null;

  // Each conflict shows beside the shown sections of its field; the others above the layout.
  const shownKeys = sections
    .filter((section) => isSectionShown(section, data, active))
    .map(sectionKey)
    .filter((key) => key !== "");
  const notesOf = (key: string) =>
    key === ""
      ? null
      : conflicts
          .filter((conflict) => conflictConcerns(conflict.field, key))
          .map((conflict) => (
            <ConflictNote
              key={conflict.field}
              conflict={conflict}
              label={conflict.field === key ? undefined : conflict.field}
              keepMine={keepMine}
              takeTheirs={takeTheirs}
            />
          ));
  const sectionExtraOf = (key: string) =>
    key === "" || !props.sectionExtra ? null : props.sectionExtra(key);
  const elsewhere = conflicts.filter(
    (conflict: WorkspaceConflict) =>
      !shownKeys.some((key) => conflictConcerns(conflict.field, key)),
  );

  return (
    <FieldServicesContext.Provider value={fieldServices}>
      <ListServicesContext.Provider value={listServices}>
        <div className="sw-body" ref={setBody} data-columns={columns}>
          {elsewhere.length > 0 && (
            <div className="sw-conflicts">
              {elsewhere.map((conflict) => (
                <ConflictNote
                  key={conflict.field}
                  conflict={conflict}
                  label={conflict.field}
                  keepMine={keepMine}
                  takeTheirs={takeTheirs}
                />
              ))}
            </div>
          )}
          <div
            className="sw-grid"
            style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
          >
            {sections.map((given, index) => {
              if (!isSectionShown(given, data, active)) return null;
              const section = readOnly ? readOnlySection(given) : given;
              const type = section.section_type ?? "";
              const status = slotStatusClass(section, differences);
              let content;
              if (type === "section_tabs") {
                if (given !== tabs) return null;
                content = (
                  <div className="os-table-menu sw-tabs">
                    {tab?.tabs.map((entry) => (
                      <button
                        key={String(entry.value)}
                        type="button"
                        className={[
                          "os-table-menu__item",
                          entry.value === active ? "is-active" : "",
                          statusClass(tabSummaries?.[String(entry.value)]) ?? "",
                        ]
                          .filter(Boolean)
                          .join(" ")}
                        onClick={() => {
                          updateField(tab.key, entry.value);
                        }}
                      >
                        {entry.label}
                      </button>
                    ))}
                  </div>
                );
              } else if (type === "section_break") {
                content = <hr className="sw-break" />;
              } else if (FIELD_SECTION_TYPES.has(type)) {
                const key = section.section_key ?? "";
                content = (
                  <FieldEditor
                    section={section}
                    value={key === "" ? undefined : valueAtPath(data, key)}
                    onChange={updateField}
                    record={data}
                    readOnly={readOnly}
                    globalSelects={globalSelects}
                  />
                );
              } else {
                content = (
                  <ListSectionView
                    section={section}
                    record={data}
                    onChange={updateField}
                    readOnly={readOnly}
                    differences={differences}
                    entity={entity}
                  />
                );
              }
              return (
                <div
                  key={index}
                  className={["sw-section-slot", status ?? ""].filter(Boolean).join(" ")}
                  data-section-type={type}
                  style={{ gridColumn: `span ${slotSpan(section, columns)}` }}
                >
                  {content}
                  {type === "section_tabs" || type === "section_break"
                    ? null
                    : sectionExtraOf(sectionKey(section))}
                  {type === "section_tabs" ? null : notesOf(sectionKey(section))}
                </div>
              );
            })}
          </div>
        </div>
      </ListServicesContext.Provider>
    </FieldServicesContext.Provider>
  );
}

/** The record field a section shows: a list's key, else its field's. */
function sectionKey(section: {
  section_type?: string;
  section_key?: unknown;
  section_list_key?: unknown;
}): string {
  const key =
    section.section_type === "tab_fragment" ? section.section_list_key : section.section_key;
  return typeof key === "string" ? key : "";
}

interface FrameInputs {
  data: DocRecord | null;
  schema: WorkspaceSchema | null;
  documentId: string | null;
  entity: string;
  readOnly: boolean;
  saving: boolean;
  hasUnsavedChanges: boolean;
}

/** Tells the frame what its header shows; each context only when its inputs change. */
function useFrameContexts(controller: WindowController | undefined, inputs: FrameInputs) {
  const { data, schema, documentId, entity, readOnly, saving, hasUnsavedChanges } = inputs;
  const loaded = data !== null;
  const id = documentId === null || documentId === "" ? null : documentId;

  useEffect(() => {
    controller?.setBoxConfigCtx(boxConfigCtx(schema, id, entity, readOnly));
  }, [controller, schema, id, entity, readOnly]);

  const title = loaded ? windowTitle(data, entity) : null;
  useEffect(() => {
    if (title !== null) controller?.setTitle(title);
  }, [controller, title]);

  // The tools read the record (notes, snapshots) and its graph; drags find it by its window.
  useEffect(() => {
    controller?.setSnapshotCtx?.({ documentId: id, entity: id === null ? null : entity });
  }, [controller, id, entity]);
  useEffect(() => {
    if (readOnly || id === null) return;
    controller?.setWinMeta?.(id, entity);
    return () => controller?.clearWinMeta?.();
  }, [controller, readOnly, id, entity]);
  // Edits keep the graph's identity, so it is decoded again only when the server sends one.
  const graph = data?.document_graph;
  const graphList = useMemo(() => graphRefsOf(graph), [graph]);
  const graphKey = useMemo(() => JSON.stringify(graphList), [graphList]);
  useEffect(() => {
    if (loaded) controller?.setGraphCtx?.(JSON.parse(graphKey) as ReturnType<typeof graphRefsOf>);
  }, [controller, loaded, graphKey]);

  const inactive = data?.inactive === true;
  const temp = data?.temp === undefined ? true : data.temp === true;
  useEffect(() => {
    if (!loaded) return;
    controller?.setSaveCtx({ hasUnsavedChanges, saving, inactive, temp });
  }, [controller, loaded, hasUnsavedChanges, saving, inactive, temp]);

  // The footer's tasks, flag and share tools: each summary only when its fields change.
  const reminderKey = loaded ? JSON.stringify(reminderCtxOf(data)) : null;
  useEffect(() => {
    if (reminderKey !== null) controller?.setReminderCtx?.(JSON.parse(reminderKey) as ReminderCtx);
  }, [controller, reminderKey]);
  const flagged = data?.document_flagged === true;
  useEffect(() => {
    if (!loaded) return;
    controller?.setFlagsCtx?.({ document_flagged: flagged, documentId: id, entity });
  }, [controller, loaded, flagged, id, entity]);
  const documentTitle = typeof data?.document_title === "string" ? data.document_title : "TBD";
  useEffect(() => {
    if (!loaded) return;
    controller?.setLinksCtx?.({ documentId: id, entity, documentTitle });
  }, [controller, loaded, id, entity, documentTitle]);
}

function reminderCtxOf(data: DocRecord): ReminderCtx {
  const date = data.document_next_reminder_date;
  const notes = data.document_next_dialogue_notes;
  return {
    date: typeof date === "string" && date !== "" ? date : null,
    assignedUser: data.document_next_reminder_staff ?? null,
    notes: typeof notes === "string" ? notes : null,
  };
}

/**
 * Hands the frame the routine of the header menu's actions on this record;
 * a window that closes or turns to another record drops its routine.
 */
function useActionHandler(
  controller: WindowController | undefined,
  inputs: {
    documentId: string | null;
    readOnly: boolean;
    /** Changes when the record's workspace is ready. */
    updateField: unknown;
    postFetch: DocumentViewProps["postFetch"];
    log: DiagnosticLog;
  },
) {
  const { documentId, readOnly, updateField, postFetch, log } = inputs;
  const registry = useWorkspaceRegistry();
  const openBox = useOpenBox();
  useEffect(() => {
    const id = documentId === null || documentId === "" ? null : documentId;
    const workspace = id === null || readOnly ? undefined : registry.workspaceOf(id);
    const setHandler = controller?.setActionHandler;
    if (!setHandler || !workspace || !openBox) return;
    const routine = createActionRoutine({
      getData: () => workspace.handle.getData(),
      updateField: workspace.updateField,
      postFetch,
      openBox,
      log,
      flight: actionFlightOf(workspace),
    });
    setHandler(routine.run);
    return () => {
      routine.dispose();
      setHandler(null);
    };
  }, [controller, registry, documentId, readOnly, updateField, postFetch, openBox, log]);
}
