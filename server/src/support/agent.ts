// A support agent for tests and the demo: connects to the support service,
// waits for requests, accepts one, receives the offer and the candidates,
// answers, and moves and clicks the pointer in the user's window.
//
// Run for the demo: `npm --prefix server run agent -- --url URL` (the key
// from VANTLE_SUPPORT_AGENT_KEY): it accepts every request, answers each
// offer (an offer with a video line in media mode: the video is received
// over loopback and its frames counted, see mediaReceiver.ts) and moves the
// pointer slowly round the window.

import { io, type Socket } from "socket.io-client";

import type { MediaReceiver } from "./mediaReceiver";

export interface AgentRequest {
  sessionId: string;
  environment: string;
  hardware: string;
  requestedAt: string;
}

type Listener = (message: Record<string, unknown>) => void;

export interface Agent {
  socket: Socket;
  /** Resolves with the next message of `event` (or one already received and not yet taken). */
  next: (event: string, timeoutMs?: number) => Promise<Record<string, unknown>>;
  /** Every message of `event` received so far. */
  received: (event: string) => Record<string, unknown>[];
  accept: (sessionId: string) => void;
  answer: (sessionId: string, description: unknown) => void;
  candidate: (sessionId: string, candidate: unknown) => void;
  pointerMove: (sessionId: string, x: number, y: number) => void;
  pointerClick: (sessionId: string, x: number, y: number) => void;
  diagnostic: (sessionId: string, diagnostic: Record<string, unknown>) => void;
  end: (sessionId: string, reason?: string) => void;
  close: () => void;
}

const EVENTS = [
  "agent:request",
  "agent:taken",
  "agent:offer",
  "agent:ice-candidate",
  "agent:ended",
] as const;

/** Connects as an agent; rejects when the service refuses the key. */
export function connectAgent(options: {
  url: string;
  agentKey: string;
  agentName?: string;
}): Promise<Agent> {
  const socket = io(`${options.url.replace(/\/$/, "")}/agents`, {
    path: "/socket.io/",
    transports: ["websocket"],
    auth: { agentKey: options.agentKey, agentName: options.agentName ?? "Demo Agent" },
    reconnection: false,
  });
  const inbox = new Map<string, Record<string, unknown>[]>();
  const taken = new Map<string, number>();
  const waiting = new Map<string, Listener[]>();
  for (const event of EVENTS) {
    inbox.set(event, []);
    socket.on(event, (message: Record<string, unknown>) => {
      inbox.get(event)?.push(message);
      const listeners = waiting.get(event) ?? [];
      const first = listeners.shift();
      if (first) {
        taken.set(event, (taken.get(event) ?? 0) + 1);
        first(message);
      }
    });
  }
  const agent: Agent = {
    socket,
    next(event, timeoutMs = 10_000) {
      const got = inbox.get(event) ?? [];
      const used = taken.get(event) ?? 0;
      if (got.length > used) {
        taken.set(event, used + 1);
        return Promise.resolve(got[used] as Record<string, unknown>);
      }
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          reject(new Error(`the agent received no ${event} within ${timeoutMs} ms`));
        }, timeoutMs);
        const listeners = waiting.get(event) ?? [];
        listeners.push((message) => {
          clearTimeout(timer);
          resolve(message);
        });
        waiting.set(event, listeners);
      });
    },
    received: (event) => [...(inbox.get(event) ?? [])],
    accept: (sessionId) => socket.emit("agent:accept", { sessionId }),
    answer: (sessionId, description) => socket.emit("agent:answer", { sessionId, description }),
    candidate: (sessionId, candidate) =>
      socket.emit("agent:ice-candidate", { sessionId, candidate }),
    pointerMove: (sessionId, x, y) => socket.emit("agent:pointer-move", { sessionId, x, y }),
    pointerClick: (sessionId, x, y) => socket.emit("agent:pointer-click", { sessionId, x, y }),
    diagnostic: (sessionId, diagnostic) =>
      socket.emit("agent:diagnostic", { sessionId, ...diagnostic }),
    end: (sessionId, reason = "agent-ended") => socket.emit("agent:end", { sessionId, reason }),
    close: () => socket.close(),
  };
  return new Promise((resolve, reject) => {
    socket.once("connect", () => {
      resolve(agent);
    });
    socket.once("connect_error", (err) => {
      socket.close();
      reject(err);
    });
  });
}

/** An answer to any offer: a receive-only description of one video line. */
export function answerFor(offer: unknown): { type: "answer"; sdp: string } {
  const sdp = (offer as { sdp?: unknown } | null)?.sdp;
  const mid = typeof sdp === "string" ? (/a=mid:(\S+)/.exec(sdp)?.[1] ?? "0") : "0";
  return {
    type: "answer",
    sdp: [
      "v=0",
      "o=- 1 1 IN IP4 127.0.0.1",
      "s=-",
      "t=0 0",
      `a=group:BUNDLE ${mid}`,
      "m=video 9 UDP/TLS/RTP/SAVPF 96",
      "c=IN IP4 127.0.0.1",
      `a=mid:${mid}`,
      "a=recvonly",
      "a=rtpmap:96 VP8/90000",
      "a=ice-ufrag:demo",
      "a=ice-pwd:demoagentpassword0000000",
      "a=fingerprint:sha-256 00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00",
      "a=setup:active",
      "",
    ].join("\r\n"),
  };
}

/** The offer's type and body when it is an offer with a video line. */
export function videoOffer(description: unknown): { type: "offer"; sdp: string } | null {
  const { type, sdp } = (description ?? {}) as { type?: unknown; sdp?: unknown };
  if (type !== "offer" || typeof sdp !== "string" || !/^m=video /m.test(sdp)) return null;
  return { type, sdp };
}

/** How often the demo agent logs the frames it received. */
const FRAME_LOG_MS = 5000;

/**
 * The demo agent: accepts every request, answers (receiving the video of an
 * offer with a video line, and logging its frame count every few seconds),
 * and circles the pointer until the session ends.
 */
export async function runDemoAgent(url: string, agentKey: string): Promise<void> {
  const agent = await connectAgent({ url, agentKey, agentName: "Demo Agent" });
  process.stdout.write(`demo support agent connected to ${url}\n`);
  const circling = new Map<string, NodeJS.Timeout>();
  const receivers = new Map<string, Promise<MediaReceiver | null>>();
  agent.socket.on("agent:request", (request: AgentRequest) => {
    process.stdout.write(`support request ${request.sessionId}; accepting\n`);
    agent.accept(request.sessionId);
  });
  agent.socket.on("agent:ice-candidate", (message: { sessionId: string; candidate?: unknown }) => {
    void receivers.get(message.sessionId)?.then((media) => media?.addCandidate(message.candidate));
  });
  agent.socket.on("agent:offer", (message: { sessionId: string; description?: unknown }) => {
    const offer = videoOffer(message.description);
    if (offer === null) {
      agent.answer(message.sessionId, answerFor(message.description));
    } else {
      receivers.set(message.sessionId, startReceiving(agent, message.sessionId, offer));
    }
    let step = 0;
    circling.set(
      message.sessionId,
      setInterval(() => {
        step += 1;
        const angle = step / 20;
        agent.pointerMove(
          message.sessionId,
          0.5 + 0.3 * Math.cos(angle),
          0.5 + 0.3 * Math.sin(angle),
        );
      }, 100),
    );
  });
  agent.socket.on("agent:ended", (message: { sessionId: string; reason?: string }) => {
    clearInterval(circling.get(message.sessionId));
    circling.delete(message.sessionId);
    void receivers.get(message.sessionId)?.then((media) => media?.close());
    receivers.delete(message.sessionId);
    process.stdout.write(`support session ${message.sessionId} ended (${message.reason ?? ""})\n`);
  });
}

// Answers a video offer with werift and logs the frames until the session ends.
async function startReceiving(
  agent: Agent,
  sessionId: string,
  offer: { type: "offer"; sdp: string },
): Promise<MediaReceiver | null> {
  try {
    // Loaded only here: the tests that use no media need no WebRTC stack.
    const { receiveMedia } = await import("./mediaReceiver");
    const media = await receiveMedia(offer, (candidate) => agent.candidate(sessionId, candidate));
    agent.answer(sessionId, media.answer);
    const timer = setInterval(() => {
      process.stdout.write(
        `session ${sessionId}: ${media.frames()} frames received (ICE ${media.state()})\n`,
      );
    }, FRAME_LOG_MS);
    const close = media.close;
    media.close = async () => {
      clearInterval(timer);
      process.stdout.write(`session ${sessionId}: ${media.frames()} frames received in all\n`);
      await close();
    };
    return media;
  } catch (err) {
    process.stdout.write(
      `session ${sessionId}: cannot receive the video (${err instanceof Error ? err.message : String(err)})\n`,
    );
    agent.answer(sessionId, answerFor(offer));
    return null;
  }
}
