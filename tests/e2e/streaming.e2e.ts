// Support streaming on the application built with GStreamer: once the agent
// accepts, the window's video reaches a WebRTC agent over loopback, a frame
// saved by the host shows what the window shows (a block of a known colour
// where the page draws it), and ending stops the video.
import { readFileSync } from "node:fs";
import { afterAll, describe, expect, it } from "vitest";

import type { MediaReceiver } from "../../server/src/support/mediaReceiver";
import { receiveMedia } from "../../server/src/support/mediaReceiver";
import { sleep, waitFor } from "./harness";
import type { Raster } from "./images";
import { readPng } from "./png";
import { askForSupport, buttonReads, clickSupportButton, supportJourney } from "./support";

const FRAMES = 30;
const FRAMES_WITHIN_MS = 60_000;

// How many distinct colours the grid's points have (a blank frame has one).
function colours(image: Raster, steps = 24): number {
  const seen = new Set<string>();
  for (let i = 0; i < steps; i++)
    for (let j = 0; j < steps; j++)
      seen.add(image.at(Math.floor(((i + 0.5) * image.width) / steps), Math.floor(((j + 0.5) * image.height) / steps)).join());
  return seen.size;
}

describe("support streaming of the application window", () => {
  const journey = supportJourney({ env: { VANTLE_SUPPORT_LOOPBACK_ICE: "1" } });
  let sessionId = "";
  let media: MediaReceiver | undefined;

  afterAll(async () => {
    await media?.close();
  });

  it(`sends the window's video to the agent: ${FRAMES} frames within a minute of accepting`, async () => {
    const { app, agent } = journey;
    await askForSupport(app);
    await buttonReads(app, "active", "Pending Support");
    sessionId = String((await agent.next("agent:request")).sessionId);
    agent.accept(sessionId);
    const offer = await agent.next("agent:offer", 30_000);
    const description = offer.description as { type: string; sdp: string };
    expect(description.type).toBe("offer");
    expect(description.sdp).toMatch(/^m=video \d+ UDP\/TLS\/RTP\/SAVPF 96$/m);
    expect(description.sdp).toMatch(/^a=rtpmap:96 VP8\/90000$/m);
    expect(description.sdp).toMatch(/^a=sendonly$/m);
    const received = await receiveMedia(description, (candidate) => agent.candidate(sessionId, candidate));
    media = received;
    // The client's candidates, those relayed already and those to come, all on loopback.
    const candidates: string[] = [];
    const take = (message: Record<string, unknown>) => {
      const candidate = message.candidate as { candidate: string };
      candidates.push(candidate.candidate);
      void received.addCandidate(candidate);
    };
    agent.received("agent:ice-candidate").forEach(take);
    agent.socket.on("agent:ice-candidate", take);
    agent.answer(sessionId, received.answer);
    await buttonReads(app, "active", "Support Active");
    await waitFor(() => received.frames() >= FRAMES, FRAMES_WITHIN_MS);
    expect(candidates.length).toBeGreaterThan(0);
    for (const line of candidates) expect(line.split(" ")[4]).toBe("127.0.0.1");
  }, FRAMES_WITHIN_MS + 60_000);

  it("saves the next captured frame as a PNG that shows the window", async () => {
    const { app } = journey;
    // A block of a known colour over a known part of the window, drawn before the frame is taken.
    const page = await app.driver.executeAsyncScript<{ width: number; height: number }>(
      `const done = arguments[arguments.length - 1];
       const block = document.createElement("div");
       block.id = "streamed-block";
       block.style.cssText = "position:fixed;left:100px;top:200px;width:300px;height:150px;z-index:2147483646;background:rgb(255,0,255)";
       document.body.appendChild(block);
       requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done({
         width: window.innerWidth,
         height: window.innerHeight,
       }), 200)));`,
    );
    const saved = (await app.invoke("native_support_save_next_frame")) as { ok: boolean; value: unknown };
    await app.driver.executeScript(`document.getElementById("streamed-block").remove();`);
    expect(saved.ok).toBe(true);
    const path = String(saved.value);
    expect(path.startsWith(`${app.dataDir}/support-frames/`)).toBe(true);
    expect(path.endsWith(".png")).toBe(true);
    const frame = readPng(readFileSync(path));
    expect([frame.width, frame.height]).toEqual([page.width, page.height]);
    // The block's corners and middle are in it; around it the page shows through.
    for (const [x, y] of [
      [102, 202],
      [397, 202],
      [102, 347],
      [397, 347],
      [250, 275],
    ] as const)
      expect(frame.at(x, y)).toEqual([255, 0, 255]);
    for (const [x, y] of [
      [97, 275],
      [403, 275],
      [250, 197],
      [250, 353],
    ] as const)
      expect(frame.at(x, y)).not.toEqual([255, 0, 255]);
    expect(colours(frame)).toBeGreaterThan(3);
  });

  it("stops the video when the user ends the session", async () => {
    const { app, agent } = journey;
    const received = media;
    if (received === undefined) throw new Error("no video was received");
    await clickSupportButton(app);
    expect(await agent.next("agent:ended")).toMatchObject({ sessionId, endedBy: "client" });
    await sleep(1000);
    const after = received.frames();
    await sleep(2000);
    expect(received.frames()).toBe(after);
    expect(await app.invoke("native_support_save_next_frame")).toEqual({
      ok: false,
      error: "No native support session is streaming",
    });
  });
});
