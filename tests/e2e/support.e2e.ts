// Asking for support on the real executable, with the demo support service and
// an agent: the application where it cannot stream (GStreamer without its
// elements) ends in the clear error and sends no request; the test program with the streaming double runs the whole
// session (request, acceptance, offer, the agent's pointer and click, the end),
// and with its failure switch ends in "Support Failed".
import { randomUUID } from "node:crypto";
import { dirname, join } from "node:path";
import { By } from "selenium-webdriver";
import { io, type Socket } from "socket.io-client";
import { afterAll, describe, expect, it } from "vitest";

import { answerFor } from "../../server/src/support/agent";
import { sleep, vantleBinary } from "./harness";
import {
  askForSupport,
  buttonReads,
  clickSupportButton,
  openSettings,
  supportButton,
  supportJourney,
  supportRowReads,
  WINDOWS_ONLY,
  withoutStreamingElements,
} from "./support";

const STREAMING_DOUBLE = join(dirname(vantleBinary), "vantle_streaming_double");
const LOOPBACK_CANDIDATE = /^candidate:\d+ 1 udp \d+ 127\.0\.0\.1 \d+ typ host$/;
// How long a message that should change nothing is given to change something.
const SETTLE_MS = 1500;

describe("support on the application, which cannot stream", () => {
  // The application streams where GStreamer has its elements; here it finds none.
  const journey = supportJourney({ env: withoutStreamingElements() });

  it("reads online with an agent connected, and asking ends in the clear error without a request", async () => {
    const { app, agent } = journey;
    await askForSupport(app);
    await buttonReads(app, "error", "Support Error");
    expect((await supportButton(app))?.title).toBe(WINDOWS_ONLY);
    await sleep(SETTLE_MS);
    expect(agent.received("agent:request")).toEqual([]);
    await openSettings(app);
    await supportRowReads(app, "online");
  });
});

describe("support on the program with the streaming double", () => {
  const journey = supportJourney({ binary: STREAMING_DOUBLE });
  let sessionId = "";
  let other: Socket | undefined;

  afterAll(() => {
    other?.close();
  });

  const pointer = () =>
    journey.app.driver.executeScript<{
      sharing: boolean;
      cursor: string;
      agent: string | null;
      width: number;
      height: number;
    }>(
      `const marker = document.querySelector("[data-support-marker=agent]");
       return {
         sharing: document.documentElement.classList.contains("support-sharing"),
         cursor: getComputedStyle(document.body).cursor,
         agent: marker && marker.style.transform,
         width: window.innerWidth,
         height: window.innerHeight,
       };`,
    );
  const clicks = () =>
    journey.app.driver.executeScript<{ x: number; y: number; button: number }[]>(`return window.__supportClicks ?? [];`);

  it("asks for support: Pending Support, and the agent gets the request", async () => {
    const { app, agent } = journey;
    await askForSupport(app);
    await buttonReads(app, "active", "Pending Support");
    const request = await agent.next("agent:request");
    expect(request.environment).toBe("local");
    expect(request.hardware).toBe(
      await app.driver.executeScript(`return localStorage.getItem("braskoMachineId")`),
    );
    sessionId = String(request.sessionId);
    await openSettings(app);
    await supportRowReads(app, "pending");
    await (await app.find("[data-testid=settings]")).findElement(By.xpath(".//button[contains(., 'Back')]")).click();
  });

  it("ignores an acceptance of another client's request", async () => {
    const { stack, app, agent } = journey;
    // Another client asks; the agent accepts that client's session.
    other = io(stack.server.supportUrl, {
      path: "/socket.io/",
      transports: ["websocket"],
      auth: { environment: "local", hardware: randomUUID() },
    });
    const otherSession = await new Promise<string>((done) => {
      other?.once("support:requested", (message: { sessionId: string }) => done(message.sessionId));
      other?.emit("support:request", {});
    });
    const accepted = new Promise<unknown>((done) => other?.once("support:accepted", done));
    expect((await agent.next("agent:request")).sessionId).toBe(otherSession);
    agent.accept(otherSession);
    await accepted;
    await sleep(SETTLE_MS);
    await buttonReads(app, "active", "Pending Support");
    expect(agent.received("agent:offer")).toEqual([]);
  });

  it("on acceptance sends the double's offer and two loopback candidates, and shows Support Active", async () => {
    const { app, agent } = journey;
    agent.accept(sessionId);
    const offer = await agent.next("agent:offer");
    expect(offer.sessionId).toBe(sessionId);
    const description = offer.description as { type: string; sdp: string };
    expect(description.type).toBe("offer");
    expect(description.sdp.match(/^m=/gm)).toEqual(["m="]);
    for (const line of ["m=video 9 UDP/TLS/RTP/SAVPF 96", "a=sendonly", "a=rtpmap:96 VP8/90000", "a=ice-ufrag:vtdb"])
      expect(description.sdp.split("\r\n")).toContain(line);
    for (let i = 0; i < 2; i++) {
      const relayed = await agent.next("agent:ice-candidate");
      expect(relayed.sessionId).toBe(sessionId);
      expect((relayed.candidate as { candidate: string }).candidate).toMatch(LOOPBACK_CANDIDATE);
    }
    await buttonReads(app, "active", "Support Active");
    // The agent's answer and candidate are applied without an error.
    agent.answer(sessionId, answerFor(description));
    agent.candidate(sessionId, { candidate: "candidate:9 1 udp 2130706431 127.0.0.1 50200 typ host", sdpMid: "0" });
    await sleep(SETTLE_MS);
    expect(await supportButton(app)).toMatchObject({ kind: "active", label: "Support Active" });
    // The markers stand in for the system pointer.
    expect(await pointer()).toMatchObject({ sharing: true, cursor: "none", agent: null });
    await openSettings(app);
    await supportRowReads(app, "active");
    await (await app.find("[data-testid=settings]")).findElement(By.xpath(".//button[contains(., 'Back')]")).click();
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("[data-testid=settings]"))).length === 0,
      5000,
    );
  });

  it("applies the agent's pointer and click only with the session's id", async () => {
    const { app, agent } = journey;
    // A test element over the middle of the window notes the clicks it gets.
    await app.driver.executeScript(
      `window.__supportClicks = [];
       const target = document.createElement("div");
       target.id = "support-target";
       target.style.cssText = "position:fixed;left:calc(50% - 60px);top:calc(50% - 60px);width:120px;height:120px;z-index:2147483646;background:#f0f";
       target.addEventListener("click", (e) => window.__supportClicks.push({ x: e.clientX, y: e.clientY, button: e.button }));
       document.body.appendChild(target);`,
    );
    agent.socket.emit("agent:pointer-move", { x: 0.25, y: 0.25 });
    agent.socket.emit("agent:pointer-click", { x: 0.5, y: 0.5 });
    await sleep(SETTLE_MS);
    expect((await pointer()).agent).toBeNull();
    expect(await clicks()).toEqual([]);

    agent.pointerMove(sessionId, 0.25, 0.25);
    await app.driver.wait(async () => (await pointer()).agent !== null, 5000, "the agent's marker never showed");
    const { width, height } = await pointer();
    expect((await pointer()).agent).toBe(
      `translate(${Math.round(0.25 * width) - 1}px, ${Math.round(0.25 * height) - 1}px)`,
    );
    agent.pointerClick(sessionId, 0.5, 0.5);
    await app.driver.wait(async () => (await clicks()).length > 0, 5000, "the agent's click never landed");
    expect(await clicks()).toEqual([{ x: Math.round(0.5 * width), y: Math.round(0.5 * height), button: 0 }]);
    expect((await pointer()).agent).toBe(
      `translate(${Math.round(0.5 * width) - 1}px, ${Math.round(0.5 * height) - 1}px)`,
    );
    await app.driver.executeScript(`document.getElementById("support-target").remove();`);
  });

  it("ends the session on both sides when Support Active is clicked", async () => {
    const { app, agent } = journey;
    await clickSupportButton(app);
    const ended = await agent.next("agent:ended");
    expect(ended).toMatchObject({ sessionId, endedBy: "client" });
    await app.driver.wait(async () => (await supportButton(app)) === null, 5000, "the support button stayed");
    expect(await pointer()).toMatchObject({ sharing: false, agent: null });
    expect((await pointer()).cursor).not.toBe("none");
  });
});

describe("support on the streaming double set to fail at capture", () => {
  const journey = supportJourney({ binary: STREAMING_DOUBLE, env: { VANTLE_STREAMING_DOUBLE_FAIL: "create-offer" } });

  it("ends an accepted request in Support Failed and tells the service why", async () => {
    const { app, agent } = journey;
    await askForSupport(app);
    const request = await agent.next("agent:request");
    agent.accept(String(request.sessionId));
    await buttonReads(app, "active", "Support Failed");
    expect(await agent.next("agent:ended")).toMatchObject({
      sessionId: request.sessionId,
      endedBy: "client",
      reason: "native-capture-failed",
    });
    expect(agent.received("agent:offer")).toEqual([]);
    await clickSupportButton(app);
    await app.driver.wait(async () => (await supportButton(app)) === null, 5000, "Support Failed stayed");
  });
});
