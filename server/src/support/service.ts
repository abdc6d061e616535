// The central support service: clients (the signed-in desktop program) ask
// for support on the default namespace, agents answer on `/agents`. A
// session joins one client and at most one agent; signalling and the agent's
// pointer pass between the two only within their session.

import { createHash, randomUUID, timingSafeEqual } from "node:crypto";
import { createServer, type Server as HttpServer } from "node:http";
import type { AddressInfo } from "node:net";
import { Server, type Namespace, type Socket } from "socket.io";
import type { Logger } from "../logger";

export const ENVIRONMENTS = ["main", "demo", "local"] as const;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export interface SupportServiceOptions {
  /** 0 picks a free port. */
  port: number;
  /** The key agents sign in with; without one no agent can connect. */
  agentKey: string | undefined;
  /** Handed to the client when an agent accepts. */
  iceServers: unknown[];
  log: Logger;
}

export interface SupportService {
  url: string;
  port: number;
  close: () => Promise<void>;
}

interface Session {
  sessionId: string;
  client: Socket;
  agent: Socket | null;
  environment: string;
  hardware: string;
  requestedAt: string;
}

/** Equal keys, compared in a time that does not depend on where they differ. */
export function sameKey(given: unknown, expected: string | undefined): boolean {
  if (expected === undefined || expected === "" || typeof given !== "string") return false;
  const a = createHash("sha256").update(given).digest();
  const b = createHash("sha256").update(expected).digest();
  return timingSafeEqual(a, b);
}

function sessionIdOf(message: unknown): string | null {
  if (typeof message !== "object" || message === null) return null;
  const id = (message as { sessionId?: unknown }).sessionId;
  return typeof id === "string" ? id : null;
}

function textOf(message: unknown, key: string, fallback: string): string {
  if (typeof message !== "object" || message === null) return fallback;
  const value = (message as Record<string, unknown>)[key];
  return typeof value === "string" && value !== "" ? value.slice(0, 200) : fallback;
}

export async function startSupportService(options: SupportServiceOptions): Promise<SupportService> {
  const http: HttpServer = createServer((_req, res) => {
    res.writeHead(404, { "content-type": "application/json" });
    res.end(JSON.stringify({ error: "Not found" }));
  });
  // WebSocket only: the client never falls back to polling, so no cross-site
  // requests with credentials reach this service.
  const io = new Server(http, {
    path: "/socket.io/",
    transports: ["websocket"],
    serveClient: false,
  });
  const clients: Namespace = io.of("/");
  const agents: Namespace = io.of("/agents");
  const sessions = new Map<string, Session>();
  const { log } = options;

  clients.use((socket, next) => {
    const auth = socket.handshake.auth as Record<string, unknown>;
    const environment = auth.environment;
    const hardware = auth.hardware;
    if (
      typeof environment !== "string" ||
      !(ENVIRONMENTS as readonly string[]).includes(environment) ||
      typeof hardware !== "string" ||
      !UUID.test(hardware)
    ) {
      next(new Error("Unknown client: environment and hardware are needed"));
      return;
    }
    next();
  });
  agents.use((socket, next) => {
    const auth = socket.handshake.auth as Record<string, unknown>;
    if (!sameKey(auth.agentKey, options.agentKey)) {
      next(new Error("Unknown agent"));
      return;
    }
    next();
  });

  const agentsOnline = () => agents.sockets.size > 0;
  const presence = () => ({ online: agentsOnline() });

  const sessionOfClient = (client: Socket) =>
    [...sessions.values()].find((session) => session.client.id === client.id);

  function end(session: Session, endedBy: "client" | "agent", reason: string) {
    sessions.delete(session.sessionId);
    const message = { sessionId: session.sessionId, endedBy, reason };
    session.client.emit("support:ended", message);
    if (session.agent) session.agent.emit("agent:ended", message);
    else agents.emit("agent:ended", message);
    log(`support session ${session.sessionId} ended by the ${endedBy}: ${reason}`);
  }

  function requestOf(session: Session) {
    return {
      sessionId: session.sessionId,
      environment: session.environment,
      hardware: session.hardware,
      requestedAt: session.requestedAt,
    };
  }

  clients.on("connection", (client) => {
    const auth = client.handshake.auth as { environment: string; hardware: string };
    client.emit("support:presence", presence());

    client.on("support:request", () => {
      if (!agentsOnline()) {
        client.emit("support:error", { error: "No support agent is online" });
        return;
      }
      if (sessionOfClient(client)) {
        client.emit("support:error", { error: "A support request is already open" });
        return;
      }
      const session: Session = {
        sessionId: randomUUID(),
        client,
        agent: null,
        environment: auth.environment,
        hardware: auth.hardware,
        requestedAt: new Date().toISOString(),
      };
      sessions.set(session.sessionId, session);
      client.emit("support:requested", {
        sessionId: session.sessionId,
        status: "pending",
        requestedAt: session.requestedAt,
      });
      agents.emit("agent:request", requestOf(session));
      log(`support requested: session ${session.sessionId} (${session.environment})`);
    });

    // What the client sends goes to its session's agent, only when it names that session.
    const relay = (event: string, to: string) => {
      client.on(event, (message: unknown) => {
        const session = sessions.get(sessionIdOf(message) ?? "");
        if (session?.client.id !== client.id || !session.agent) return;
        session.agent.emit(to, message);
      });
    };
    relay("support:offer", "agent:offer");
    relay("support:ice-candidate", "agent:ice-candidate");

    client.on("support:end", (message: unknown) => {
      const session = sessions.get(sessionIdOf(message) ?? "");
      if (session?.client.id !== client.id) return;
      end(session, "client", textOf(message, "reason", "ended"));
    });
    client.on("disconnect", () => {
      const session = sessionOfClient(client);
      if (session) end(session, "client", "disconnected");
    });
  });

  agents.on("connection", (agent) => {
    const name = textOf(agent.handshake.auth, "agentName", "Support");
    if (agents.sockets.size === 1) clients.emit("support:presence", presence());
    // Requests made before this agent came are still waiting.
    for (const session of sessions.values()) {
      if (!session.agent) agent.emit("agent:request", requestOf(session));
    }

    agent.on("agent:accept", (message: unknown) => {
      const session = sessions.get(sessionIdOf(message) ?? "");
      if (!session || session.agent) {
        agent.emit("agent:taken", { sessionId: sessionIdOf(message) });
        return;
      }
      session.agent = agent;
      session.client.emit("support:accepted", {
        sessionId: session.sessionId,
        iceServers: options.iceServers,
        agentName: name,
      });
      // The other agents learn that this one took it.
      agent.broadcast.emit("agent:taken", { sessionId: session.sessionId });
      log(`support session ${session.sessionId} accepted by ${name}`);
    });

    // What the agent sends goes to its session's client, only when it names that session.
    const relay = (event: string, to: string) => {
      agent.on(event, (message: unknown) => {
        const session = sessions.get(sessionIdOf(message) ?? "");
        if (session?.agent?.id !== agent.id) return;
        session.client.emit(to, message);
      });
    };
    relay("agent:answer", "support:answer");
    relay("agent:ice-candidate", "support:ice-candidate");
    relay("agent:pointer-move", "support:pointer-move");
    relay("agent:pointer-click", "support:pointer-click");
    relay("agent:diagnostic", "support:diagnostic");

    agent.on("agent:end", (message: unknown) => {
      const session = sessions.get(sessionIdOf(message) ?? "");
      if (session?.agent?.id !== agent.id) return;
      end(session, "agent", textOf(message, "reason", "ended"));
    });
    agent.on("disconnect", () => {
      for (const session of [...sessions.values()]) {
        if (session.agent?.id === agent.id) end(session, "agent", "disconnected");
      }
      if (agents.sockets.size === 0) clients.emit("support:presence", presence());
    });
  });

  await new Promise<void>((resolve, reject) => {
    http.once("error", reject);
    http.listen(options.port, "127.0.0.1", () => {
      http.off("error", reject);
      resolve();
    });
  });
  const port = (http.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    close: () =>
      new Promise<void>((resolve) => {
        void io.close(() => {
          resolve();
        });
      }),
  };
}
