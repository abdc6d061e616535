import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { cpus } from "node:os";
import { By, type WebDriver, type WebElement } from "selenium-webdriver";

import {
  type App,
  DEMO_USER,
  type DemoServer,
  type Display,
  signedInApp,
  type Stack,
  startDemoServer,
  startDisplay,
  startStack,
} from "./harness";

// The system dashboard as the demo administrator: the resources with the
// machine's own figures, the backups with their chart, table and pager, the
// drive unmounted and mounted again, an unmount refused while a backup is
// written, and the activity with the staff who are online.
describe("the system dashboard", () => {
  let display: Display;
  let server: DemoServer;
  let app: App;
  let driver: WebDriver;
  let token = "";

  beforeAll(async () => {
    // The test control starts backups and sets the drive's state.
    [display, server] = await Promise.all([startDisplay(), startDemoServer({ args: ["--test-control"] })]);
    const stack = {
      display,
      server,
      close: async () => undefined,
    };
    app = await signedInApp(stack, { user: DEMO_USER });
    driver = app.driver;
    token = await server.signIn();
  });
  afterAll(async () => {
    await app?.close();
    await server?.close();
    await display?.close();
  });

  const find = (css: string) => app.find(css, 15000);
  const all = (css: string) => driver.findElements(By.css(css));
  const textOf = async (target: string | WebElement) =>
    String(
      await driver.executeScript(
        "return arguments[0].textContent",
        typeof target === "string" ? await find(target) : target,
      ),
    );
  const waitText = (css: string, expected: string, timeoutMs = 15000) =>
    driver.wait(
      async () => {
        const found = await all(css);
        return found[0] !== undefined && (await textOf(found[0])) === expected;
      },
      timeoutMs,
      `${css} never read "${expected}"`,
    );
  const press = async (css: string) => {
    const element = await find(css);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await element.click();
  };
  const storage = (key: string) => driver.executeScript<string | null>("return localStorage.getItem(arguments[0])", key);
  const mountButton = "[data-testid=sys-mount-button]";

  it("opens the dashboard in administration mode on the resources, with the machine's figures", async () => {
    await press("[data-testid=logo]");
    const overlay = await find("[data-testid=settings]");
    await driver.wait(async () => (await overlay.getCssValue("opacity")) === "1", 5000, "settings never drawn");
    await press("[data-testid=settings-mode-admin]");
    await find("[data-testid=signed-in][data-mode=admin]");
    await find("[data-testid=sys-dashboard][data-category=resources]");
    await find("[data-testid=sys-host-storage] .sys-bar__segment");
    expect(await textOf("[data-testid=sys-host-storage] .sys-card__title")).toBe("HOST STORAGE");
    expect(await textOf("[data-testid=sys-stack-storage] .sys-card__title")).toBe("VANTLE STORAGE");
    await driver.wait(
      async () => (await textOf("[data-testid=sys-host]")).includes(`Cores${cpus().length}`),
      15000,
      "no core count",
    );
    expect(await textOf("[data-testid=sys-host]")).toContain(`CPU${cpus()[0]?.model ?? ""}`);
  });

  it("shows the backups with their chart, table and pager, and stores the category", async () => {
    await press("[data-category=backups]");
    await find("[data-testid=sys-dashboard][data-category=backups]");
    expect(await storage("os_systems_menu")).toBe("backups");
    await find("[data-testid=sys-backup-chart] .chart-bar-strip__bar");
    expect(await textOf("[data-testid=sys-backup-chart] .sys-card__title")).toBe("STORAGE BREAKDOWN");
    expect(await all("[data-testid=sys-backup-chart] .chart-bar-strip__bar")).toHaveLength(40);
    expect(await all("[data-testid=sys-backup-chart] .chart-bar-strip__track")).toHaveLength(40);
    await waitText("[data-testid=sys-pager] .sys-pager__count", "1 / 4");
    expect(await all("[data-testid=sys-backups] tbody tr")).toHaveLength(10);
    const firstDates = await textOf("[data-testid=sys-backups] tbody");

    await press("[data-testid=sys-pager] .sys-pager__forward");
    await waitText("[data-testid=sys-pager] .sys-pager__count", "2 / 4");
    expect(await textOf("[data-testid=sys-backups] tbody")).not.toBe(firstDates);
    expect(await all("[data-testid=sys-backups] tbody tr")).toHaveLength(10);
  });

  it("unmounts the drive and mounts it again", async () => {
    await waitText("[data-testid=sys-drive] .os-tag", "Ready");
    await waitText(mountButton, "Mounted");
    await press(mountButton);
    await waitText(mountButton, "Unmounting…", 5000);
    expect(await (await find(mountButton)).isEnabled()).toBe(false);
    expect(await textOf("[data-testid=sys-mount-note]")).toBe("Flushing writes and unmounting…");
    await waitText(mountButton, "Unmounted");
    expect(await textOf("[data-testid=sys-drive] .os-tag")).toBe("Not Mounted");
    expect(await textOf("[data-testid=sys-mount-note]")).toBe("Drive is unmounted — safe to unplug");
    expect(await all("[data-testid=sys-drive-usage]")).toHaveLength(0);

    await press(mountButton);
    await waitText(mountButton, "Mounting…", 5000);
    await waitText(mountButton, "Mounted");
    expect(await textOf("[data-testid=sys-drive] .os-tag")).toBe("Ready");
    expect(await textOf("[data-testid=sys-drive-usage]")).toContain("GB");
  });

  it("shows the refusal of an unmount while a backup is written and stays mounted", async () => {
    const started = await server.post("api/testBackupRun", { durationMs: 20000 }, token);
    expect(started.backup_id).toBeDefined();
    await press(mountButton);
    const toast = await find(".os-toast--error");
    await driver.wait(
      async () => (await textOf(toast)).includes("A backup is being written to the drive"),
      15000,
      "no refusal",
    );
    await waitText(mountButton, "Mounted");
    expect(await textOf("[data-testid=sys-drive] .os-tag")).toBe("Ready");
    expect(await all("[data-testid=signed-in][data-mode=admin]")).toHaveLength(1);
  });

  it("shows the snapshot activity and the staff who are online", async () => {
    await press("[data-category=activity]");
    await find("[data-testid=sys-activity-chart] .chart-cells__column");
    expect(await all("[data-testid=sys-activity-chart] .chart-cells__column")).toHaveLength(12);
    expect(await textOf("[data-testid=sys-activity-chart] .sys-chart__line")).toMatch(/^[\d,]+ snapshots$/);
    await find("[data-testid=sys-snapshots] .sys-pager__count");
    const online = await find("[data-testid=sys-staff-online]");
    expect(await textOf(online)).toContain("Demo");
    expect(await storage("os_systems_menu")).toBe("activity");
  });
});

// A user without administrator rights who switches to administration mode
// sees the server's refusal and stays signed in.
describe("the system dashboard for a staff user", () => {
  let stack: Stack;
  let app: App;
  beforeAll(async () => {
    stack = await startStack();
    app = await signedInApp(stack, { user: { email: "hudson.ellis@vantle.test", password: DEMO_USER.password } });
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css, 15000);
  const wait = (what: string, check: () => Promise<boolean>) => app.driver.wait(check, 15000, what);
  const textOf = async (css: string) =>
    String(await app.driver.executeScript("return arguments[0].textContent", await find(css)));

  it("shows the refusal's toast and keeps the user signed in", async () => {
    await (await find("[data-testid=logo]")).click();
    const overlay = await find("[data-testid=settings]");
    await wait("settings drawn", async () => (await overlay.getCssValue("opacity")) === "1");
    await (await find("[data-testid=settings-mode-admin]")).click();
    await find("[data-testid=sys-dashboard][data-category=resources]");
    await wait("the refusal", async () =>
      (await textOf(".os-toast--error")).includes("Administrator rights are needed for this."),
    );
    await wait("the empty cards", async () => (await textOf("[data-testid=sys-host-storage]")).includes("No data available"));
    expect(await textOf("[data-testid=sys-host-storage]")).toContain("0 B of 0 B used");
    expect(await textOf("[data-testid=sys-stack-storage] .sys-card__title")).toBe("STACK STORAGE");
    expect(await textOf("[data-testid=sys-host]")).toBe("HostLoading…");
    expect(await app.driver.findElements(By.css("[data-testid=signed-in][data-mode=admin]"))).toHaveLength(1);
    expect(await app.driver.findElements(By.css("input[name=password]"))).toHaveLength(0);
  });
});
