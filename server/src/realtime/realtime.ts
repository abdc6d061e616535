import type { Server as HttpServer } from "node:http";
import { Server as SocketServer } from "socket.io";
import type { Session, TokenStore } from "../auth/tokens";
import { ALLOWED_HEADERS, ALLOWED_ORIGINS } from "../http/cors";
import type { Logger } from "../logger";

/** The message a client receives when its handshake token is refused. */
export const INVALID_TOKEN_MESSAGE = "Authentication error: Invalid token";

type EventMap = Record<string, (...args: any[]) => void>;

interface SocketData {
  session: Session;
}

/**
 * Who made a change, so that a push about it can leave them out: the session
 * (token digest) of the request, and optionally the id of the socket the
 * request named in its `X-Socket-Id` header.
 */
export interface Origin {
  tokenHash: string;
  socketId?: string;
}

/** Sends one event to one socket. */
export type SendToSocket = (event: string, payload: unknown) => void;

/** A connected socket as a feature sees it: whose it is, and its messages. */
export interface ClientSocket {
  readonly id: string;
  readonly user: { readonly id: string; readonly name: string };
  /** Calls `handler` with the first argument of every `event` the client sends. */
  on(event: string, handler: (payload: unknown) => void): void;
  /** Calls `handler` once the socket is gone (for any reason). */
  onDisconnect(handler: () => void): void;
}

/** The realtime channel: Socket.IO on the API's HTTP server, handshake path `/socket.io/`. */
export interface Realtime {
  /** Sends `event` to every socket of `userId` that has sent `join-user`; answers how many. */
  emitToUser(userId: string, event: string, payload: unknown): Promise<number>;
  /** Sends `event` to every connected socket. */
  emitToAll(event: string, payload: unknown): void;
  /**
   * Sends `event` to every connected socket except the origin's: its named
   * socket when that socket belongs to the origin's session, otherwise every
   * socket of that session.
   */
  emitToOthers(origin: Origin, event: string, payload: unknown): void;
  /** Sends `event` to the sockets with these ids (those still connected). */
  emitToSockets(socketIds: readonly string[], event: string, payload: unknown): void;
  /** Runs `setup` for each socket as it connects. */
  onConnect(setup: (client: ClientSocket) => void): void;
  /** Runs `greet` for each socket right after it joins its user's room (current shared state). */
  onJoin(greet: (send: SendToSocket) => void): void;
  /** Disconnects the sockets that signed in with the token whose digest is `tokenHash`. */
  disconnectSession(tokenHash: string): void;
  /** Disconnects every socket and stops accepting new ones. */
  close(): Promise<void>;
}

function userRoom(userId: string): string {
  return `user:${userId}`;
}

/**
 * Attaches the realtime channel to `httpServer`. A handshake must carry a
 * valid access token as `auth.token`; otherwise the connection is refused
 * with INVALID_TOKEN_MESSAGE, which the client treats as a sign-out.
 */
export function attachRealtime(httpServer: HttpServer, tokens: TokenStore, log: Logger): Realtime {
  // Event names are free-form here: each feature names its own pushes.
  const io = new SocketServer<EventMap, EventMap, EventMap, SocketData>(httpServer, {
    path: "/socket.io/",
    cors: {
      origin: [...ALLOWED_ORIGINS],
      // GET as well: the long-polling transport reads with GET.
      methods: ["GET", "POST", "OPTIONS"],
      allowedHeaders: [...ALLOWED_HEADERS],
      credentials: false,
    },
  });

  io.use((socket, next) => {
    const token: unknown = socket.handshake.auth?.token;
    const session = typeof token === "string" ? tokens.resolve(token) : undefined;
    if (session === undefined) {
      next(new Error(INVALID_TOKEN_MESSAGE));
      return;
    }
    socket.data.session = session;
    next();
  });

  const greeters: ((send: SendToSocket) => void)[] = [];
  const setups: ((client: ClientSocket) => void)[] = [];

  io.on("connection", (socket) => {
    const { user } = socket.data.session;
    // The room is always the signed-in user's own: the payload cannot name
    // another user.
    socket.on("join-user", (_payload: unknown, ack?: unknown) => {
      void socket.join(userRoom(user.id));
      for (const greet of greeters) greet((event, payload) => socket.emit(event, payload));
      if (typeof ack === "function") ack({ userId: user.id });
    });
    socket.on("error", (err: Error) => log(`realtime socket error: ${err.message}`));
    const client: ClientSocket = {
      id: socket.id,
      user: { id: user.id, name: user.name },
      on: (event, handler) => {
        socket.on(event, (payload: unknown) => handler(payload));
      },
      onDisconnect: (handler) => {
        socket.on("disconnect", () => handler());
      },
    };
    for (const setup of setups) setup(client);
  });

  return {
    emitToUser: async (userId, event, payload) => {
      const room = userRoom(userId);
      io.to(room).emit(event, payload);
      return (await io.in(room).fetchSockets()).length;
    },
    emitToAll: (event, payload) => {
      io.emit(event, payload);
    },
    emitToOthers: (origin, event, payload) => {
      const sockets = [...io.of("/").sockets.values()];
      const named = sockets.find(
        (s) => s.id === origin.socketId && s.data.session?.tokenHash === origin.tokenHash,
      );
      const excluded =
        named !== undefined
          ? [named.id]
          : sockets.filter((s) => s.data.session?.tokenHash === origin.tokenHash).map((s) => s.id);
      io.except(excluded).emit(event, payload);
    },
    emitToSockets: (socketIds, event, payload) => {
      if (socketIds.length > 0) io.to([...socketIds]).emit(event, payload);
    },
    onConnect: (setup) => {
      setups.push(setup);
    },
    onJoin: (greet) => {
      greeters.push(greet);
    },
    disconnectSession: (tokenHash) => {
      for (const socket of io.of("/").sockets.values()) {
        if (socket.data.session?.tokenHash === tokenHash) socket.disconnect(true);
      }
    },
    close: () =>
      new Promise<void>((resolve) => {
        io.close(() => resolve());
      }),
  };
}
