// The installation's id for the support service: a random UUID made the first
// time it is needed and kept in local storage.

import type { ClientStorage } from "../../client/storage/index.ts";

export const MACHINE_ID_KEY = "braskoMachineId";

export function machineIdOf(
  storage: Pick<ClientStorage, "read" | "write">,
  make: () => string = () => crypto.randomUUID(),
): string {
  const stored = storage.read(MACHINE_ID_KEY);
  if (stored !== null && stored !== "") return stored;
  const id = make();
  storage.write(MACHINE_ID_KEY, id);
  return id;
}
