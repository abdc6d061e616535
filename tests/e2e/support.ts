// The support journeys' shared steps: a stack with the support service and an
// agent, the program signed in with the service's address, and the settings
// overlay's and the top bar's support controls.
import { randomUUID } from "node:crypto";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll } from "vitest";

import { type Agent, connectAgent } from "../../server/src/support/agent";
import { type App, made, signedInApp, type Stack, startStack } from "./harness";

export const WINDOWS_ONLY = "Native application-window support streaming is only available on Windows clients.";

export interface SupportJourney {
  readonly stack: Stack;
  readonly app: App;
  readonly agent: Agent;
}

// A stack with the support service, an agent signed in to it, and the
// program signed in with the service's address. Registers the block's set-up
// and tear-down.
export function supportJourney(options: { binary?: string; env?: Record<string, string> } = {}): SupportJourney {
  let stack: Stack | undefined;
  let app: App | undefined;
  let agent: Agent | undefined;
  beforeAll(async () => {
    const agentKey = randomUUID();
    stack = await startStack({ supportAgentKey: agentKey });
    const url = stack.server.supportUrl;
    if (url === undefined) throw new Error("the demo server started no support service");
    agent = await connectAgent({ url, agentKey, agentName: "Test Agent" });
    app = await signedInApp(stack, {
      env: { ...options.env, VANTLE_SUPPORT_URL: url },
      ...(options.binary === undefined ? {} : { binary: options.binary }),
    });
  });
  afterAll(async () => {
    agent?.close();
    await app?.close();
    await stack?.close();
  });
  return {
    get stack() {
      return made(stack);
    },
    get app() {
      return made(app);
    },
    get agent() {
      return made(agent);
    },
  };
}

export async function openSettings(app: App): Promise<void> {
  await (await app.find("[data-testid=logo]")).click();
  const overlay = await app.find("[data-testid=settings]");
  await app.driver.wait(async () => (await overlay.getCssValue("opacity")) === "1", 5000, "settings never drawn");
}

// Waits until the settings overlay's "Get Support" row reads `status`.
export async function supportRowReads(app: App, status: string): Promise<void> {
  await app.driver.wait(
    async () => (await (await app.find("[data-testid=settings-support]")).getText()) === `Get Support ${status}`,
    15000,
    `"Get Support" never read ${status}`,
  );
}

// Asks for support from the settings overlay once an agent is online.
export async function askForSupport(app: App): Promise<void> {
  await openSettings(app);
  await supportRowReads(app, "online");
  await (await app.find("[data-testid=settings-support]")).click();
  await app.driver.wait(
    async () => (await app.driver.findElements(By.css("[data-testid=settings]"))).length === 0,
    5000,
    "the settings overlay stayed open",
  );
}

// The top bar's support button: its kind, label and title; null when none shows.
export async function supportButton(app: App): Promise<{ kind: string; label: string; title: string } | null> {
  return app.driver.executeScript(
    `const button = document.querySelector("[data-support-button]");
     return button && { kind: button.dataset.supportButton, label: button.textContent, title: button.title };`,
  );
}

export async function buttonReads(app: App, kind: string, label: string): Promise<void> {
  await app.driver.wait(
    async () => {
      const button = await supportButton(app);
      return button?.kind === kind && button.label === label;
    },
    15000,
    `the support button never read ${label}`,
  );
}

export async function clickSupportButton(app: App): Promise<void> {
  await (await app.find("[data-support-button=active]")).click();
}


// The environment of a program whose GStreamer finds no plugins: its
// streaming engine misses its elements and the program cannot stream.
export function withoutStreamingElements(): Record<string, string> {
  const empty = mkdtempSync(join(tmpdir(), "vantle-no-plugins-"));
  return {
    GST_PLUGIN_SYSTEM_PATH_1_0: empty,
    GST_PLUGIN_PATH_1_0: empty,
    GST_REGISTRY_1_0: join(empty, "registry.bin"),
  };
}
