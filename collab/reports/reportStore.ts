// A report window's state without React: the report, the saved report
// document and the local working copy the ticks change, and whether it is
// loading, saving or exporting. Loads answer only the latest request (a
// report name or record that changed meanwhile wins); a save posts the
// working copy and takes the stored copy back.

import type { PostFetch } from "../../client/request/request.ts";
import { DEFAULT_PADDING } from "./paginate.ts";

export type ReportDoc = Readonly<Record<string, unknown>>;

export interface Report {
  title: string;
  sections: readonly unknown[];
  pagePadding: number;
  showFooter: boolean;
  canSave: boolean;
  exportName: string;
}

export interface ReportState {
  loading: boolean;
  report: Report | null;
  saved: ReportDoc | null;
  local: ReportDoc | null;
  saving: boolean;
  exporting: boolean;
}

export const SAVE_ERROR = "reportSave error:";
export const LOAD_ERROR = "reportFetch error:";

function objectOf(value: unknown): Record<string, unknown> | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

/** The report of a `api/reportFetch` answer; null when it has none. */
export function decodeReport(value: unknown): Report | null {
  const raw = objectOf(value);
  if (raw === null) return null;
  const padding = raw.page_padding;
  const title = typeof raw.title === "string" ? raw.title : "";
  return {
    title,
    sections: Array.isArray(raw.sections) ? raw.sections : [],
    pagePadding:
      typeof padding === "number" && Number.isFinite(padding) && padding >= 0 && padding < 400
        ? padding
        : DEFAULT_PADDING,
    showFooter: raw.show_footer !== false,
    canSave: raw.can_save === true,
    exportName:
      typeof raw.report_export_name === "string" && raw.report_export_name !== ""
        ? raw.report_export_name
        : title || "report",
  };
}

/** The report document of an answer; null when it has none. */
export function decodeReportDoc(value: unknown): ReportDoc | null {
  const doc = objectOf(value);
  return doc === null ? null : { ...doc };
}

/** Whether the working copy differs from the saved one (both present). */
export function isDirty(state: Pick<ReportState, "saved" | "local">): boolean {
  return (
    state.saved !== null &&
    state.local !== null &&
    JSON.stringify(state.local) !== JSON.stringify(state.saved)
  );
}

export type SaveState = "saving" | "unsaved" | "saved";

export function saveStateOf(state: ReportState): SaveState {
  if (state.saving) return "saving";
  return isDirty(state) ? "unsaved" : "saved";
}

export interface ReportStore {
  getState: () => ReportState;
  subscribe: (listener: () => void) => () => void;
  load: (reportName: string, documentId: string | null) => Promise<void>;
  /** Flips a tick field of the working copy (absent counts as false). */
  tick: (field: string) => void;
  save: () => Promise<void>;
  setExporting: (exporting: boolean) => void;
}

export interface ReportStoreDeps {
  postFetch: PostFetch;
  log?: (prefix: string, error: unknown) => void;
}

const INITIAL: ReportState = {
  loading: false,
  report: null,
  saved: null,
  local: null,
  saving: false,
  exporting: false,
};

export function createReportStore({
  postFetch,
  log = console.error,
}: ReportStoreDeps): ReportStore {
  let state = INITIAL;
  const listeners = new Set<() => void>();
  let loadToken = 0;
  const set = (patch: Partial<ReportState>) => {
    state = { ...state, ...patch };
    for (const listener of listeners) listener();
  };
  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async load(reportName, documentId) {
      const token = ++loadToken;
      set({ loading: true });
      try {
        const answer = objectOf(
          await postFetch("api/reportFetch", { report_name: reportName, document_id: documentId }),
        );
        if (token !== loadToken) return;
        const saved = decodeReportDoc(answer?.reportDoc);
        set({
          loading: false,
          report: decodeReport(answer?.report),
          saved,
          local: saved === null ? null : { ...saved },
        });
      } catch (error) {
        if (token !== loadToken) return;
        log(LOAD_ERROR, error);
        set({ loading: false });
      }
    },
    tick(field) {
      if (state.local === null || state.report?.canSave !== true) return;
      set({ local: { ...state.local, [field]: state.local[field] !== true } });
    },
    async save() {
      if (state.local === null || state.saving) return;
      set({ saving: true });
      try {
        const answer = objectOf(await postFetch("api/reportSave", { reportDoc: state.local }));
        const stored = decodeReportDoc(answer?.reportDoc);
        if (stored === null) set({ saving: false });
        else set({ saving: false, saved: stored, local: { ...stored } });
      } catch (error) {
        log(SAVE_ERROR, error);
        set({ saving: false });
      }
    },
    setExporting(exporting) {
      set({ exporting });
    },
  };
}
