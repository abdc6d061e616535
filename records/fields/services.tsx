// What field editors reach outside the record: the diagnostic log and the
// host's opener. The document view gives its own log; tests give fakes.

import { createContext, useContext } from "react";
import { invoke } from "../../client/host/index.ts";
import type { DiagnosticLog } from "../config/configStore.ts";

export interface FieldServices {
  log: DiagnosticLog;
  /** Opens an address in the system browser. */
  openUrl: (url: string) => Promise<unknown>;
}

export const defaultFieldServices: FieldServices = {
  log: (prefix, error) => {
    console.error(prefix, error);
  },
  openUrl: (url) => invoke("plugin:opener|open_url", { url }),
};

export const FieldServicesContext = createContext<FieldServices>(defaultFieldServices);

export function useFieldServices(): FieldServices {
  return useContext(FieldServicesContext);
}
