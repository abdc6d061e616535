// What the list sections reach outside the record: the session's request
// function, the window's `openBox`, which documents are open, entity names,
// the shared select lists, the diagnostic log, the time zone and the clock.
// The document view provides them; without a provider (a lone view in a
// test) nothing opens and no document counts as open.

import { createContext, useContext } from "react";
import type { OpenBox } from "../../client/shell-bridge/index.ts";
import type { DiagnosticLog } from "../config/configStore.ts";
import { DEFAULT_TIME_ZONE } from "../config/configStore.ts";
import type { SelectOption } from "../config/types.ts";

export interface ListServices {
  request: (path: string, body?: unknown) => Promise<unknown>;
  /** The window's own openBox (a docked window routes what opens from it). */
  openBox: OpenBox;
  /** The ids (as text) of the documents open in a dock or a floating window. */
  openIds: ReadonlySet<string>;
  /** An entity's display name; undefined when the session names none. */
  entityName: (entity: string) => string | undefined;
  globalSelects: Record<string, SelectOption[]>;
  log: DiagnosticLog;
  timeZone: string;
  now: () => number;
  /** Calls back once a second until the returned function is called. */
  everySecond: (callback: () => void) => () => void;
}

export const NO_OPEN_IDS: ReadonlySet<string> = new Set();

export const defaultListServices: ListServices = {
  request: () => Promise.reject(new Error("no request function")),
  openBox: () => undefined,
  openIds: NO_OPEN_IDS,
  entityName: () => undefined,
  globalSelects: {},
  log: (prefix, error) => {
    console.error(prefix, error);
  },
  timeZone: DEFAULT_TIME_ZONE,
  now: () => Date.now(),
  everySecond: (callback) => {
    const handle = setInterval(callback, 1000);
    return () => {
      clearInterval(handle);
    };
  },
};

export const ListServicesContext = createContext<ListServices>(defaultListServices);

export function useListServices(): ListServices {
  return useContext(ListServicesContext);
}

/** What a document window gives its list sections; the rest comes from the document view. */
export interface WindowListServices {
  openBox?: OpenBox | undefined;
  openIds?: ReadonlySet<string> | undefined;
  entityName?: ((entity: string) => string | undefined) | undefined;
  timeZone?: string | undefined;
}
