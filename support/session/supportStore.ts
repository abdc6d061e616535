// The support session with the central support service, without React: the
// connection, the session and its statuses, the streaming diagnostics, the
// two pointers, and the host's streaming calls. The socket, the host, the
// clock and the window come from outside, so tests drive every path.
//
// A session only moves forward on messages about this client's own request:
// "requested" while it is asking (or again for the same session), "accepted"
// only for the pending session, and the agent's pointer only while sharing
// and only for the current session. Anything else is logged and ignored.

export type SupportStatus =
  "requesting" | "pending" | "accepted" | "connecting" | "ended" | "failed";

/** The fields of the last session message, with the status this client gives it. */
export interface SupportSession {
  sessionId?: string;
  iceServers?: unknown[];
  status: SupportStatus;
  failedDiagnosticVisible?: boolean;
  [field: string]: unknown;
}

/** One streaming diagnostic, from the host, the service or this client. */
export interface NativeEvent {
  sessionId?: string | undefined;
  side?: string | undefined;
  stage?: string | undefined;
  status?: string | undefined;
  message?: string | undefined;
  detail?: unknown;
  likelyCause?: string | undefined;
  timestampMs?: number | undefined;
  [field: string]: unknown;
}

export interface ClientCursor {
  x: number;
  y: number;
  visible: boolean;
}

export interface AgentCursor {
  x: number;
  y: number;
  visible: boolean;
  clickedAt: number;
}

export interface SupportState {
  error: string;
  session: SupportSession | null;
  nativeEvents: NativeEvent[];
  clientCursor: ClientCursor;
  agentCursor: AgentCursor;
  agentOnline: boolean;
}

/** What the shell reads: the state and what follows from it. */
export interface SupportView extends SupportState {
  failedDiagnostic: NativeEvent | null;
  sharingActive: boolean;
  pending: boolean;
}

/** The part of a Socket.IO client socket the store uses. */
export interface SupportSocket {
  readonly connected: boolean;
  on: (event: string, listener: (payload: unknown) => void) => unknown;
  emit: (event: string, payload: unknown) => unknown;
  disconnect: () => unknown;
}

export interface SupportSocketOptions {
  path: string;
  transports: string[];
  withCredentials: boolean;
  auth: { environment: string; hardware: string };
  reconnection: boolean;
  reconnectionAttempts: number;
  reconnectionDelay: number;
  reconnectionDelayMax: number;
}

/** The host's streaming commands and events (the bridge client in the app). */
export interface SupportHost {
  available: () => Promise<boolean>;
  createOffer: (config: {
    sessionId: string | undefined;
    iceServers: unknown[];
  }) => Promise<unknown>;
  setAnswer: (description: unknown) => Promise<unknown>;
  addIceCandidate: (candidate: unknown) => Promise<unknown>;
  stop: () => Promise<unknown>;
  /** Subscribes to a host event; resolves with the removal. */
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => unknown>;
}

/** The window the agent's clicks land in. */
export interface SupportWindow {
  innerWidth: number;
  innerHeight: number;
  /** Dispatches a click at the point to the topmost element there. */
  clickAt: (x: number, y: number, button: number) => void;
}

export interface SupportClock {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface SupportStoreDeps {
  /** The service's base address; empty: no connection, and the row reads "offline". */
  url: string;
  environment: string;
  /** The installation's id, made once and kept. */
  machineId: () => string;
  connect: (url: string, options: SupportSocketOptions) => SupportSocket;
  host: SupportHost;
  window: SupportWindow;
  clock: SupportClock;
  log?: (line: string) => void;
}

export interface SupportStore {
  getState: () => SupportView;
  subscribe: (listener: () => void) => () => void;
  start: () => void;
  requestSupport: () => Promise<void>;
  stopSharing: () => void;
  /** The local pointer over the window, while sharing. */
  trackPointer: (x: number, y: number) => void;
  hidePointer: () => void;
  dispose: () => void;
}

export const MAX_NATIVE_EVENTS = 100;
export const CLEAR_AFTER_MS = 10_000;

export const TEXTS = {
  connectionFailed: "Support connection failed",
  notReady: "Support connection is not ready",
  windowsOnly: "Native application-window support streaming is only available on Windows clients.",
  startFailed: "Unable to start native support stream",
  connectFailed: "Unable to connect native support stream",
  candidateFailed: "Unable to add native ICE candidate",
  listenCandidates: "Unable to listen for native ICE candidates",
  listenStatus: "Unable to listen for native support status",
  sessionError: "Support session error",
  diagnosticFailure: "Support diagnostic failure",
} as const;

const LIKELY_CAUSES: Record<string, string> = {
  "turn:credentials-failed": "TURN credential/API configuration issue",
  "websocket:disconnected": "Network connection to support server was interrupted",
  "capture:failed": "Native app-window capture failed on the client machine",
  "encoder:failed": "Video encoder failed on the client machine",
  "webrtc:ice-connection-state": "Firewall, proxy, or TURN/WebRTC connectivity issue",
  "media:first-frame-received-timeout": "Video stream connected but no frames were received",
};

/** The client's own likely cause of a failed stage; undefined for stages it does not know. */
export function likelyCauseOf(stage: unknown): string | undefined {
  return typeof stage === "string" ? LIKELY_CAUSES[stage] : undefined;
}

/** A pointer fraction: numbers clamped to 0..1, anything else 0. */
export function fraction(value: unknown): number {
  if (typeof value !== "number" || Number.isNaN(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

/** The text of a failure: its message, else the failure when it is a text, else `fallback`. */
export function failureText(failure: unknown, fallback: string): string {
  if (failure instanceof Error && failure.message !== "") return failure.message;
  if (typeof failure === "object" && failure !== null) {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  if (typeof failure === "string" && failure !== "") return failure;
  return fallback;
}

/** The newest failed entry, with its own likely cause or the client's for its stage. */
export function failedDiagnosticOf(events: readonly NativeEvent[]): NativeEvent | null {
  const failed = events.find((entry) => entry.status === "failed");
  if (!failed) return null;
  const cause =
    typeof failed.likelyCause === "string" && failed.likelyCause !== ""
      ? failed.likelyCause
      : likelyCauseOf(failed.stage);
  const entry: NativeEvent = { ...failed };
  if (cause === undefined) delete entry.likelyCause;
  else entry.likelyCause = cause;
  return entry;
}

function view(state: SupportState): SupportView {
  const failedDiagnostic = failedDiagnosticOf(state.nativeEvents);
  const status = state.session?.status;
  return {
    ...state,
    failedDiagnostic,
    sharingActive: status === "connecting",
    pending:
      status === "requesting" ||
      status === "pending" ||
      status === "accepted" ||
      failedDiagnostic !== null,
  };
}

const HIDDEN_CLIENT: ClientCursor = { x: 0, y: 0, visible: false };
const HIDDEN_AGENT: AgentCursor = { x: 0, y: 0, visible: false, clickedAt: 0 };

const INITIAL: SupportState = {
  error: "",
  session: null,
  nativeEvents: [],
  clientCursor: HIDDEN_CLIENT,
  agentCursor: HIDDEN_AGENT,
  agentOnline: false,
};

function record(payload: unknown): Record<string, unknown> {
  return typeof payload === "object" && payload !== null && !Array.isArray(payload)
    ? (payload as Record<string, unknown>)
    : {};
}

function idOf(payload: Record<string, unknown>): string | undefined {
  return typeof payload.sessionId === "string" ? payload.sessionId : undefined;
}

export function createSupportStore(deps: SupportStoreDeps): SupportStore {
  const log =
    deps.log ??
    ((line: string) => {
      console.warn(line);
    });
  let state = INITIAL;
  let current = view(state);
  const listeners = new Set<() => void>();
  let socket: SupportSocket | null = null;
  let clearTimer: unknown = null;
  let unlistens: (() => unknown)[] = [];
  let disposed = false;

  function set(patch: Partial<SupportState>) {
    state = { ...state, ...patch };
    current = view(state);
    for (const listener of listeners) listener();
  }

  function addEvent(entry: NativeEvent) {
    const nativeEvents = [entry, ...state.nativeEvents].slice(0, MAX_NATIVE_EVENTS);
    const patch: Partial<SupportState> = { nativeEvents };
    if (entry.status === "failed" && state.session) {
      patch.session = { ...state.session, failedDiagnosticVisible: true };
    }
    set(patch);
  }

  function stopStreaming() {
    deps.host.stop().catch(() => undefined);
    set({ clientCursor: HIDDEN_CLIENT, agentCursor: HIDDEN_AGENT });
  }

  function cancelClear() {
    if (clearTimer !== null) deps.clock.clearTimeout(clearTimer);
    clearTimer = null;
  }

  function send(event: string, payload: unknown) {
    socket?.emit(event, payload);
  }

  async function startOffer(accepted: Record<string, unknown>) {
    const sessionId = idOf(accepted);
    const iceServers = Array.isArray(accepted.iceServers) ? accepted.iceServers : [];
    try {
      const answer = record(await deps.host.createOffer({ sessionId, iceServers }));
      send("support:offer", { sessionId, description: answer.description });
      const base = state.session ?? { ...accepted, status: "accepted" as const };
      set({ session: { ...base, status: "connecting" } });
    } catch (failure) {
      const message = failureText(failure, TEXTS.startFailed);
      addEvent({
        sessionId,
        side: "client",
        stage: "capture:failed",
        status: "failed",
        message,
        likelyCause: likelyCauseOf("capture:failed"),
        timestampMs: deps.clock.now(),
      });
      set({ error: message });
      send("support:end", { sessionId, reason: "native-capture-failed" });
      stopStreaming();
      set({
        session: {
          ...accepted,
          status: "failed",
          failedDiagnosticVisible: state.session?.failedDiagnosticVisible === true,
        },
      });
    }
  }

  /** The agent's pointer: only while sharing, only for this session. */
  function pointerAllowed(payload: Record<string, unknown>, event: string): boolean {
    const session = state.session;
    if (session?.status !== "connecting") return false;
    if (idOf(payload) === undefined || idOf(payload) !== session.sessionId) {
      log(`SupportProvider: ignored ${event} for another session`);
      return false;
    }
    return true;
  }

  const handlers: Record<string, (payload: unknown) => void> = {
    connect: () => {
      set({ error: "" });
    },
    connect_error: (failure) => {
      set({ error: failureText(failure, TEXTS.connectionFailed) });
    },
    "support:presence": (payload) => {
      set({ agentOnline: Boolean(record(payload).online) });
    },
    "support:requested": (payload) => {
      const fields = record(payload);
      const session = state.session;
      const ours =
        session?.status === "requesting" ||
        (session?.status === "pending" && idOf(fields) === session.sessionId);
      if (!ours) {
        log("SupportProvider: ignored support:requested for another session");
        return;
      }
      set({ session: { ...fields, status: "pending" } });
    },
    "support:accepted": (payload) => {
      const fields = record(payload);
      const session = state.session;
      if (session?.status !== "pending" || idOf(fields) !== session.sessionId) {
        log("SupportProvider: ignored support:accepted for another session");
        return;
      }
      set({
        error: "",
        nativeEvents: [],
        clientCursor: HIDDEN_CLIENT,
        agentCursor: HIDDEN_AGENT,
        session: { ...fields, status: "accepted" },
      });
      void startOffer(fields);
    },
    "support:ended": (payload) => {
      stopStreaming();
      set({ session: { ...(state.session ?? {}), ...record(payload), status: "ended" } });
      cancelClear();
      clearTimer = deps.clock.setTimeout(() => {
        clearTimer = null;
        if (state.session?.failedDiagnosticVisible !== true) set({ session: null });
      }, CLEAR_AFTER_MS);
    },
    "support:error": (payload) => {
      const error = record(payload).error;
      set({ error: typeof error === "string" && error !== "" ? error : TEXTS.sessionError });
      if (state.session?.status === "requesting") {
        stopStreaming();
        set({ session: null });
      }
    },
    "support:diagnostic": (payload) => {
      const entry = record(payload) as NativeEvent;
      addEvent(entry);
      if (entry.status === "failed") {
        const text = [entry.likelyCause, entry.message].find(
          (t): t is string => typeof t === "string" && t !== "",
        );
        set({ error: text ?? TEXTS.diagnosticFailure });
      }
    },
    "support:answer": (payload) => {
      deps.host.setAnswer(record(payload).description).catch((failure: unknown) => {
        set({ error: failureText(failure, TEXTS.connectFailed) });
      });
    },
    "support:ice-candidate": (payload) => {
      const candidate = record(payload).candidate;
      if (candidate === undefined || candidate === null) return;
      deps.host.addIceCandidate(candidate).catch((failure: unknown) => {
        set({ error: failureText(failure, TEXTS.candidateFailed) });
      });
    },
    "support:pointer-move": (payload) => {
      const fields = record(payload);
      if (!pointerAllowed(fields, "support:pointer-move")) return;
      set({
        agentCursor: { x: fraction(fields.x), y: fraction(fields.y), visible: true, clickedAt: 0 },
      });
    },
    "support:pointer-click": (payload) => {
      const fields = record(payload);
      if (!pointerAllowed(fields, "support:pointer-click")) return;
      const x = fraction(fields.x);
      const y = fraction(fields.y);
      set({ agentCursor: { x, y, visible: true, clickedAt: deps.clock.now() } });
      deps.window.clickAt(
        Math.round(x * deps.window.innerWidth),
        Math.round(y * deps.window.innerHeight),
        fields.button === "right" ? 2 : 0,
      );
    },
  };

  async function listenHost() {
    try {
      const off = await deps.host.listen("support:native-ice-candidate", (candidate) => {
        const sessionId = state.session?.sessionId;
        if (sessionId === undefined || candidate === undefined || candidate === null) return;
        send("support:ice-candidate", { sessionId, candidate });
      });
      if (disposed) off();
      else unlistens.push(off);
    } catch (failure) {
      set({ error: failureText(failure, TEXTS.listenCandidates) });
    }
    try {
      const off = await deps.host.listen("support:native-status", (entry) => {
        addEvent(record(entry));
      });
      if (disposed) off();
      else unlistens.push(off);
    } catch (failure) {
      set({ error: failureText(failure, TEXTS.listenStatus) });
    }
  }

  return {
    getState: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      disposed = false;
      if (socket !== null || deps.url === "") return;
      socket = deps.connect(deps.url, {
        path: "/socket.io/",
        transports: ["websocket"],
        withCredentials: false,
        auth: { environment: deps.environment, hardware: deps.machineId() },
        reconnection: true,
        reconnectionAttempts: Infinity,
        reconnectionDelay: 1000,
        reconnectionDelayMax: 10_000,
      });
      for (const [event, handler] of Object.entries(handlers)) {
        socket.on(event, handler);
      }
      void listenHost();
    },
    async requestSupport() {
      if (!socket?.connected) {
        set({ error: TEXTS.notReady });
        return;
      }
      const status = state.session?.status;
      if (status === "pending" || status === "accepted" || status === "connecting") return;
      set({ error: "" });
      try {
        if (!(await deps.host.available())) throw new Error(TEXTS.windowsOnly);
        set({ session: { status: "requesting" } });
        send("support:request", {});
      } catch (failure) {
        set({ error: failureText(failure, TEXTS.startFailed) });
        stopStreaming();
        set({ session: null });
      }
    },
    stopSharing() {
      const sessionId = state.session?.sessionId;
      if (sessionId !== undefined) send("support:end", { sessionId });
      stopStreaming();
      cancelClear();
      set({ error: "", nativeEvents: [], session: null });
    },
    trackPointer(x, y) {
      if (state.session?.status !== "connecting") return;
      set({ clientCursor: { x, y, visible: true } });
    },
    hidePointer() {
      if (state.clientCursor.visible)
        set({ clientCursor: { ...state.clientCursor, visible: false } });
    },
    dispose() {
      disposed = true;
      cancelClear();
      if (socket !== null) {
        deps.host.stop().catch(() => undefined);
        socket.disconnect();
        socket = null;
      }
      for (const off of unlistens.splice(0)) off();
      unlistens = [];
      state = INITIAL;
      current = view(state);
    },
  };
}
