// The actions the header menu runs on a record: mark it inactive (or active
// again), and create a related record from a template of this one. A plain
// routine over injected parts; the document view makes one per window and
// record and hands it to the frame.
//
// A new record is asked for once at a time per workspace: the flag is shared
// by every routine of the workspace, and clears however the request ends. The
// routine of a window that closed or moved to another record opens nothing
// when its answer arrives (asking again later finds the same never-saved
// record on the server).

import type { OpenBox } from "../../client/shell-bridge/index.ts";
import type { DiagnosticLog } from "../config/configStore.ts";
import { readCreatedId } from "../decode/record.ts";
import type { DocumentAction } from "../document/windowController.ts";
import { resolveRecordTemplate } from "../lists/templates.ts";
import { withNewRows } from "../lists/rows.ts";
import type { DocRecord } from "./types.ts";

export const FETCH_ID_ERROR = "handleAction fetch_id error:";

/** The single-flight flag of one workspace's `fetch_id`. */
export interface ActionFlight {
  running: boolean;
}

const flights = new WeakMap<object, ActionFlight>();

/** The flag of the workspace `owner` (any object that stands for it): the same for every caller. */
export function actionFlightOf(owner: object): ActionFlight {
  let flight = flights.get(owner);
  if (flight === undefined) {
    flight = { running: false };
    flights.set(owner, flight);
  }
  return flight;
}

export interface ActionRoutineDeps {
  /** The record as it is now. */
  getData: () => DocRecord | null;
  /** A field edit (unsaved until the next save). */
  updateField: (name: string, value: unknown) => void;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  /** The window's own openBox. */
  openBox: OpenBox;
  log: DiagnosticLog;
  flight: ActionFlight;
}

export interface ActionRoutine {
  run: (action: DocumentAction) => void;
  /** The window closed or shows another record: answers still on their way open nothing. */
  dispose: () => void;
}

/** The list fields of a new record's document: each row there is new to it. */
function listKeys(document: DocRecord): string[] {
  return Object.keys(document).filter((key) => Array.isArray(document[key]));
}

export function createActionRoutine(deps: ActionRoutineDeps): ActionRoutine {
  let disposed = false;

  async function fetchId(entity: string, defaults: Record<string, unknown>) {
    const { flight } = deps;
    if (flight.running) return;
    flight.running = true;
    try {
      // A copy takes the record's lists with it; its rows must not keep their ids.
      const resolved = resolveRecordTemplate(defaults, { self: deps.getData() ?? {} });
      const document = withNewRows(resolved, listKeys(resolved));
      const answer = await deps.postFetch("api/crudFetchId", { document, entity });
      const id = readCreatedId(answer);
      if (id !== null && !disposed) deps.openBox(entity, id, { extra: document });
    } catch (error) {
      deps.log(FETCH_ID_ERROR, error);
    } finally {
      flight.running = false;
    }
  }

  return {
    run(action) {
      if (disposed) return;
      if (action.type === "toggle_inactive") {
        deps.updateField("inactive", !deps.getData()?.inactive);
      } else {
        void fetchId(action.entity, action.defaults);
      }
    },
    dispose() {
      disposed = true;
    },
  };
}
