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

/** The realtime channel: Socket.IO on the API's HTTP server, handshake path `/socket.io/`. */
export interface Realtime {
  /** Sends `event` to every socket of `userId` that has sent `join-user`. */
  emitToUser(userId: string, event: string, payload: unknown): void;
  /** Sends `event` to every connected socket. */
  emitToAll(event: string, payload: unknown): void;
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

  io.on("connection", (socket) => {
    const { user } = socket.data.session;
    // The room is always the signed-in user's own: the payload cannot name
    // another user.
    socket.on("join-user", (_payload: unknown, ack?: unknown) => {
      void socket.join(userRoom(user.id));
      if (typeof ack === "function") ack({ userId: user.id });
    });
    socket.on("error", (err: Error) => log(`realtime socket error: ${err.message}`));
  });

  return {
    emitToUser: (userId, event, payload) => {
      io.to(userRoom(userId)).emit(event, payload);
    },
    emitToAll: (event, payload) => {
      io.emit(event, payload);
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
