// The shell bridge: the object through which code outside the view tree (the
// realtime dispatch, plain modules, later tool panes) reaches the operations
// of the signed-in session. Each session makes its own and publishes window
// placement's openers and the request function on it while it runs. Every
// entry is optional: a caller checks for it and does without when nothing is
// published.

/** Options of openBox; all optional. */
export interface OpenBoxOptions {
  /** Fields added to the window's payload (and tried for its title). */
  extra?: Record<string, unknown> | undefined;
  /** Opens a floating window even when the document is docked. */
  force?: boolean | undefined;
  startMinimized?: boolean | undefined;
}

export type OpenBox = (
  entity: string,
  documentId: string | number,
  options?: OpenBoxOptions,
) => void;

export interface ShellBridgeEntries {
  openBox: OpenBox;
  openReport: (reportName: string, documentId?: string | number | null, title?: string) => void;
  /** The date is the snapshot's own; window placement does not need it. */
  openSnapshotWindow: (snapshotId: string | number, snapshotDate?: unknown) => Promise<void>;
  openLiveSnapshotWindow: (documentId: string | number, entity: string) => Promise<void>;
  minimizeWindow: (id: string, titleClass?: string | null) => void;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
}

export type ShellBridgeName = keyof ShellBridgeEntries;

export interface ShellBridge extends Partial<ShellBridgeEntries> {
  /**
   * Sets the given entries, replacing earlier ones of the same name. Returns
   * a function that withdraws exactly these entries, leaving any that a later
   * publisher has put in their place.
   */
  publish: (entries: Partial<ShellBridgeEntries>) => () => void;
}

export function createShellBridge(): ShellBridge {
  const bridge: ShellBridge = {
    publish(entries) {
      const published = Object.entries(entries) as [ShellBridgeName, unknown][];
      for (const [name, value] of published) {
        Reflect.set(bridge, name, value);
      }
      return () => {
        for (const [name, value] of published) {
          if (bridge[name] === value) Reflect.deleteProperty(bridge, name);
        }
      };
    },
  };
  return bridge;
}
