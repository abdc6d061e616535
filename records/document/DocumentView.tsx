// The content of a document window: runs the record's workspace, lays the
// record out as its server layout says, runs the layout's calculations in
// the isolated evaluator, and tells the window frame its title, save state
// and header contexts. The rules live in rules.ts and calculations.ts.

import { useEffect, useRef, useState } from "react";
import type { DiagnosticLog } from "../config/configStore.ts";
import type { SelectOption } from "../config/types.ts";
import { useWorkspaceRegistry } from "../placement/WorkSpaceProvider.tsx";
import type { BoxConfig, DocRecord } from "../workspace/types.ts";
import { useWorkSpaceResolver } from "../workspace/WorkSpaceResolver.ts";
import {
  calculationSources,
  COMPILE_ERROR,
  createCalculationRunner,
  resultChanges,
  type CalculationRunner,
} from "./calculations.ts";
import { createWorkerEvaluator, type CalculationEvaluator } from "./evaluator.ts";
import { ListSection } from "./ListSection.tsx";
import { PlainFieldEditor } from "./PlainFieldEditor.tsx";
import {
  documentTitle,
  FIELD_SECTION_TYPES,
  isSectionShown,
  slotSpan,
  slotStatusClass,
  statusClass,
  tabSection,
  tabState,
  valueAtPath,
  type DifferenceMap,
  type Section,
} from "./rules.ts";
import { useColumnCount } from "./useColumnCount.ts";
import { boxConfigCtx, type WindowController } from "./windowController.ts";
import "./document.css";

export interface DocumentViewProps {
  entity: string;
  /** None for snapshots. */
  documentId?: string | null | undefined;
  preloadedData?: DocRecord | null | undefined;
  preloadedBoxConfig?: BoxConfig | null | undefined;
  preloadedInitialData?: DocRecord | null | undefined;
  readOnly?: boolean | undefined;
  /** Snapshots only: field path to status, and tab value to status. */
  differences?: DifferenceMap | null | undefined;
  tabSummaries?: DifferenceMap | null | undefined;
  controller?: WindowController | undefined;
  /** The frame's raw switch: the record as JSON. */
  raw?: boolean | undefined;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  globalSelects?: Record<string, SelectOption[]> | undefined;
  /** Makes the calculation evaluator; a worker by default, null where none can run. */
  createEvaluator?: (() => CalculationEvaluator | null) | undefined;
  log?: DiagnosticLog | undefined;
}

function defaultEvaluator(): CalculationEvaluator | null {
  return typeof Worker === "undefined" ? null : createWorkerEvaluator();
}

const consoleLog: DiagnosticLog = (prefix, error) => {
  console.error(prefix, error);
};

const NO_SELECTS: Record<string, SelectOption[]> = {};

function schemaOf(boxConfig: BoxConfig | null): Record<string, unknown> | null {
  const schema = boxConfig?.workspaceSchema;
  return typeof schema === "object" && schema !== null && !Array.isArray(schema)
    ? (schema as Record<string, unknown>)
    : null;
}

export function DocumentView(props: DocumentViewProps) {
  const { entity, controller, readOnly = false, raw = false, differences, tabSummaries } = props;
  const documentId = props.documentId ?? null;
  const log = props.log ?? consoleLog;
  const globalSelects = props.globalSelects ?? NO_SELECTS;
  const registry = useWorkspaceRegistry();
  const workspace = useWorkSpaceResolver({
    entity,
    documentId,
    preloadedData: props.preloadedData,
    preloadedBoxConfig: props.preloadedBoxConfig,
    preloadedInitialData: props.preloadedInitialData,
    readOnly,
    postFetch: props.postFetch,
    registry,
  });
  const { data, boxConfig, loading, saving, hasUnsavedChanges, updateField, setData, saveRef } =
    workspace;
  const schema = schemaOf(boxConfig);

  useFrameContexts(controller, {
    data,
    schema,
    documentId,
    entity,
    readOnly,
    saving,
    hasUnsavedChanges,
    saveRef,
  });

  // Calculations: compiled when the schema changes, run on every change of the record.
  const sourcesKey = JSON.stringify(calculationSources(schema?.calculations));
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

  const [body, setBody] = useState<HTMLDivElement | null>(null);
  const columns = useColumnCount(body);

  if (loading) return <div className="sw-loading">Loading…</div>;
  if (data === null) return <div className="sw-loading">Failed to load document.</div>;
  const sections = schema && Array.isArray(schema.sections) ? (schema.sections as unknown[]) : null;
  if (raw || !sections) return <pre className="sw-raw">{JSON.stringify(data, null, 2)}</pre>;

  const shownSections = sections.filter(
    (section): section is Section =>
      typeof section === "object" && section !== null && !Array.isArray(section),
  );
  const tabs = tabSection(shownSections);
  const tab = tabs ? tabState(tabs, data) : null;
  const active = tab?.active ?? null;

  return (
    <div className="sw-body" ref={setBody} data-columns={columns}>
      <div
        className="sw-grid"
        style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
      >
        {shownSections.map((given, index) => {
          if (!isSectionShown(given, data, active)) return null;
          const section = readOnly ? { ...given, section_readonly: true } : given;
          const type = String(section.section_type);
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
            const key = typeof section.section_key === "string" ? section.section_key : "";
            content = (
              <PlainFieldEditor
                section={section}
                value={key === "" ? undefined : valueAtPath(data, key)}
                onChange={updateField}
                record={data}
                readOnly={readOnly}
                globalSelects={globalSelects}
              />
            );
          } else {
            content = <ListSection section={section} record={data} />;
          }
          return (
            <div
              key={index}
              className={["sw-section-slot", status ?? ""].filter(Boolean).join(" ")}
              data-section-type={type}
              style={{ gridColumn: `span ${slotSpan(section, columns)}` }}
            >
              {content}
            </div>
          );
        })}
      </div>
    </div>
  );
}

interface FrameInputs {
  data: DocRecord | null;
  schema: Record<string, unknown> | null;
  documentId: string | null;
  entity: string;
  readOnly: boolean;
  saving: boolean;
  hasUnsavedChanges: boolean;
  saveRef: { current: () => Promise<void> };
}

/** Tells the frame what its header shows; each context only when its inputs change. */
function useFrameContexts(controller: WindowController | undefined, inputs: FrameInputs) {
  const { data, schema, documentId, entity, readOnly, saving, hasUnsavedChanges, saveRef } = inputs;
  const loaded = data !== null;
  const id = documentId === null || documentId === "" ? null : documentId;

  useEffect(() => {
    if (id === null || entity === "") return;
    controller?.setWinMeta?.(id, entity);
    return () => {
      controller?.clearWinMeta?.();
    };
  }, [controller, id, entity]);

  useEffect(() => {
    controller?.setBoxConfigCtx?.(boxConfigCtx(schema, id, entity, readOnly));
    controller?.setSnapshotCtx?.({ documentId: id, entity });
  }, [controller, schema, id, entity, readOnly]);

  const title = loaded ? documentTitle(data, entity) : null;
  useEffect(() => {
    if (title === null) return;
    controller?.setTitle?.(title);
    controller?.setLinksCtx?.({
      documentId: id,
      entity,
      documentTitle: typeof data?.document_title === "string" ? data.document_title : "TBD",
    });
    // The title stands for the record here; other fields do not re-announce it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [controller, title, id, entity]);

  const inactive = data?.inactive === true;
  const temp = data?.temp === undefined ? true : data.temp === true;
  useEffect(() => {
    if (!loaded) return;
    controller?.setSaveCtx?.({
      hasUnsavedChanges,
      saving,
      inactive,
      temp,
      onSave: () => {
        void saveRef.current();
      },
    });
  }, [controller, loaded, hasUnsavedChanges, saving, inactive, temp, saveRef]);

  const reminderDate = data?.document_next_reminder_date ?? null;
  const reminderStaff = data?.document_next_reminder_staff ?? null;
  const reminderNotes = data?.document_next_dialogue_notes ?? null;
  useEffect(() => {
    if (!loaded) return;
    controller?.setReminderCtx?.({
      date: reminderDate,
      assignedUser: reminderStaff,
      notes: reminderNotes,
    });
  }, [controller, loaded, reminderDate, reminderStaff, reminderNotes]);

  const flagged = data?.document_flagged === true;
  useEffect(() => {
    if (!loaded) return;
    controller?.setFlagsCtx?.({ document_flagged: flagged, documentId: id, entity });
  }, [controller, loaded, flagged, id, entity]);

  const graph = data?.document_graph;
  useEffect(() => {
    if (!loaded) return;
    controller?.setGraphCtx?.(Array.isArray(graph) ? (graph as unknown[]) : []);
  }, [controller, loaded, graph]);
}
