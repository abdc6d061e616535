// One signed-in session: every object that lives from sign-in to sign-out is
// created and wired here and nowhere else; React only receives the result
// (SessionProvider). Nothing in it exists before sign-in.
//
//   request client ─┬─ configuration store ◄── realtime channel + dispatch
//                   ├─ administration configuration         │
//                   └─ placement store ◄── workspace registry ◄┘
//   toasts (the request client's failures), shell bridge (openers, request)
//   a reconnect of the channel ─► records, lookup and counters fetched again
//   the signed-in user known ─► drafts kept of unsaved edits, earlier ones offered
//   task saves ─► the request client; failed lists kept until sign-out
//   realtime channel ◄─► presence (who else has each open record open)
//   support session ◄─► the central support service (its own connection)
//
// createSession only constructs: no connection, listener or request starts
// before `start`. `dispose` stops what `start` started and cancels pending
// timers; `start` may run again after it (React's strict mode mounts the
// tree twice).

import {
  createPresenceStore,
  PRESENCE_PUSH,
  type PresenceStore,
} from "../collab/presence/presence.ts";
import { makeServerLogout } from "../client/auth/serverLogout.ts";
import type { LogoutRoutine } from "../client/auth/signInState.ts";
import {
  createRealtimeChannel,
  type ChannelTimers,
  type OnlineSource,
  type RealtimeChannel,
  type SocketFactory,
  type VisibilitySource,
} from "../client/realtime/channel.ts";
import { makePostFetch, type PostFetch, type PostFetchDeps } from "../client/request/request.ts";
import { createShellBridge, type ShellBridge } from "../client/shell-bridge/index.ts";
import type { ClientStorage, DraftOwner } from "../client/storage/index.ts";
import { createToastStore, type ToastStore } from "../client/toast/toastStore.ts";
import {
  createLastNotes,
  createTaskSaves,
  type LastNotes,
  type TaskSaves,
} from "../collab/index.ts";
import { createAdminConfig, type AdminConfig } from "../records/config/adminConfig.ts";
import { createConfigStore, type ConfigStore } from "../records/config/configStore.ts";
import { createPlacementStore, type PlacementStore } from "../records/placement/placementStore.ts";
import { createDraftOffers, type DraftOffers } from "../records/workspace/draftOffers.ts";
import { createDraftKeeper, inOrder, type DraftStorage } from "../records/workspace/drafts.ts";
import { applyWorkspacePatch, applyWorkspacePrepend } from "../records/workspace/pushed.ts";
import { createWorkspaceRegistry, type WorkspaceRegistry } from "../records/workspace/registry.ts";
import {
  createSupportStore,
  machineIdOf,
  type SupportSources,
  type SupportStore,
} from "../support/index.ts";
import { catchUp, followReconnects } from "./realtime/catchUp.ts";
import { pushedEvents, type PushTargets } from "./realtime/dispatch.ts";

/** Pointer presses anywhere in the window. */
export interface PointerSource {
  /** Calls the listener with the position of every press; returns the removal. */
  subscribe: (listener: (x: number, y: number) => void) => () => void;
}

/** The effect sources of a session: the browser's in the app, fakes in tests. */
export interface SessionSources {
  connect: SocketFactory;
  timers: ChannelTimers;
  visibility: VisibilitySource;
  online: OnlineSource;
  /** Raises a window event for views (pushed patches, function signals). */
  raise: PushTargets["raise"];
  /** New floating windows appear near the last press. */
  pointer: PointerSource;
  /** Reloads the page: what a sign-out or a refused token ends with. */
  reload: () => void;
  /** The network call of the request client and the sign-out (tests). */
  fetch?: typeof fetch | undefined;
  /** Where the user's drafts of unsaved edits are kept; none keeps no drafts. */
  drafts?: ((owner: DraftOwner) => DraftStorage | null) | undefined;
  /** The support service's connection and the host's streaming; none: no support. */
  support?: SupportSources | undefined;
}

export interface SessionDeps extends SessionSources {
  storage: ClientStorage;
  /** Installs the routine that signing out runs (the sign-in state's). */
  registerLogout: (routine: LogoutRoutine | null) => void;
}

export interface Session {
  readonly toasts: ToastStore;
  /** The request client of the operations surface. */
  readonly postFetch: PostFetch;
  readonly admin: AdminConfig;
  readonly config: ConfigStore;
  /** Every open document's workspace and its patch listeners, by document id. */
  readonly registry: WorkspaceRegistry;
  readonly placement: PlacementStore;
  readonly bridge: ShellBridge;
  readonly realtime: RealtimeChannel;
  /** The drafts of an earlier run offered for restoring. */
  readonly drafts: DraftOffers;
  /** Who else has each open record open. */
  readonly presence: PresenceStore;
  /** The last note of each open record, shown by every pane of it. */
  readonly lastNotes: LastNotes;
  /** The support session with the central support service; null without one. */
  readonly support: SupportStore | null;
  /** Task edits sent as their tool closes; a failed list is kept until sign-out. */
  readonly taskSaves: TaskSaves;
  /**
   * Opens the realtime connection, registers the sign-out routine, publishes
   * the openers and the request function on the bridge and follows pointer
   * presses. Does nothing while already started.
   */
  start: () => void;
  /** Undoes `start` and cancels the stores' pending timers. */
  dispose: () => void;
}

/** The request surface of the operations shell, sent in X-Request-OS. */
const SURFACE = "vantle";

export function createSession(deps: SessionDeps): Session {
  const { storage, reload, timers } = deps;
  const network = deps.fetch ? { fetch: deps.fetch } : {};
  const toasts = createToastStore(timers);
  const requests: PostFetchDeps = { showToast: toasts.show, storage, reload, ...network };
  const postFetch = makePostFetch(SURFACE, requests);
  const admin = createAdminConfig(requests);
  const config = createConfigStore({ postFetch });
  const registry = createWorkspaceRegistry();
  const placement = createPlacementStore({
    storage,
    postFetch,
    timers,
  });
  const bridge = createShellBridge();
  const targets: PushTargets = {
    config,
    applyWorkspacePatch: (pushed) => applyWorkspacePatch(pushed, registry),
    applyWorkspacePrepend: (pushed) => applyWorkspacePrepend(pushed, registry),
    notifyPatch: registry.notifyPatch,
    shellBridge: bridge,
    raise: deps.raise,
  };
  const realtime = createRealtimeChannel({
    connect: deps.connect,
    storage,
    reload,
    timers,
    visibility: deps.visibility,
    online: deps.online,
    handlers: (signOut) => ({
      ...pushedEvents(targets, signOut),
      [PRESENCE_PUSH]: (payload) => {
        presence.receive(payload);
      },
    }),
  });
  const presence = createPresenceStore({
    channel: realtime,
    currentUserId: () => config.getState().currentUserId,
  });
  const lastNotes = createLastNotes({ postFetch });
  const support = deps.support
    ? createSupportStore({
        ...deps.support,
        environment: storage.environment(),
        machineId: () => machineIdOf(storage),
      })
    : null;
  const taskSaves = createTaskSaves({ postFetch, showToast: toasts.show });
  const logout = makeServerLogout({ storage, surface: SURFACE, reload, ...network });
  const drafts = createDraftOffers({
    registry,
    open: (entity, id) => {
      placement.actions.openBox(entity, id);
    },
  });

  /**
   * Drafts belong to the signed-in user of this environment and server: they
   * are kept and offered once the user's id is known (the user configuration).
   */
  function keepDrafts(): () => void {
    let stop: (() => void) | null = null;
    const begin = () => {
      const user = config.getState().currentUserId;
      if (stop !== null || user === null || !deps.drafts) return;
      const environment = storage.environment();
      const server = storage.clientApi(environment) ?? "";
      const found = deps.drafts({ environment, server, user });
      if (found === null) return;
      const kept = inOrder(found);
      const keeper = createDraftKeeper({
        registry,
        storage: kept,
        timers,
        onWrite: drafts.withdraw,
      });
      void drafts.start(kept, keeper);
      stop = () => {
        keeper.dispose();
        drafts.dispose();
      };
    };
    const unsubscribe = config.subscribe(begin);
    begin();
    return () => {
      unsubscribe();
      stop?.();
    };
  }

  let stops: (() => void)[] = [];
  return {
    toasts,
    postFetch,
    admin,
    config,
    registry,
    placement,
    bridge,
    realtime,
    drafts,
    presence,
    lastNotes,
    support,
    taskSaves,
    start() {
      if (stops.length > 0) return;
      const { actions } = placement;
      const stopPresence = presence.start();
      realtime.open();
      support?.start();
      deps.registerLogout(logout);
      stops = [
        () => {
          realtime.close();
        },
        stopPresence,
        () => {
          deps.registerLogout(null);
        },
        bridge.publish({
          postFetch,
          openBox: actions.openBox,
          openReport: actions.openReport,
          openSnapshotWindow: actions.openSnapshotWindow,
          openLiveSnapshotWindow: actions.openLiveSnapshotWindow,
          minimizeWindow: actions.minimizeFloat,
        }),
        deps.pointer.subscribe(actions.notePointer),
        // Pushes sent while the channel was down never arrive: catch up.
        followReconnects(realtime, () => {
          void catchUp({ registry, config, postFetch });
        }),
        keepDrafts(),
        () => {
          support?.dispose();
        },
      ];
    },
    dispose() {
      for (const stop of stops.reverse()) stop();
      stops = [];
      placement.dispose();
      registry.dispose();
      toasts.dispose();
    },
  };
}
