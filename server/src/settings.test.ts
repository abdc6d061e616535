import path from "node:path";
import { describe, expect, it } from "vitest";
import { DEFAULT_DATA_DIR, readSettings } from "./settings";

const cwd = "/work/here";
const MINUTE = 60 * 1000;
const DAY = 24 * 60 * MINUTE;

describe("readSettings", () => {
  it("uses the defaults without flags or environment", () => {
    expect(readSettings([], {}, cwd)).toEqual({
      kind: "run",
      settings: {
        port: 8787,
        dataDir: DEFAULT_DATA_DIR,
        demoEmail: "demo@vantle.test",
        demoPassword: "vantle-demo",
        testControl: false,
        tokenLifetimeMs: 30 * DAY,
        signInLimit: { failures: 10, windowMs: 10 * MINUTE },
        uploadLimitMb: 100,
        processingDelayMs: 1500,
        supportIceServers: [],
        intakeMaxSingleBytes: 64 * 1024 * 1024,
        intakeMaxBytes: 4 * 1024 ** 3,
      },
    });
    expect(path.basename(DEFAULT_DATA_DIR)).toBe(".data");
  });

  it.each([
    [
      "flags",
      ["--port", "0", "--data", "d", "--demo-email", "a@b.test", "--demo-password", "pw"],
      {},
    ],
    [
      "the environment",
      [],
      {
        VANTLE_DEMO_PORT: "0",
        VANTLE_DEMO_DATA: "d",
        VANTLE_DEMO_EMAIL: "a@b.test",
        VANTLE_DEMO_PASSWORD: "pw",
      },
    ],
    [
      "flags over the environment",
      ["--port=0", "--data=d"],
      {
        VANTLE_DEMO_PORT: "9",
        VANTLE_DEMO_DATA: "e",
        VANTLE_DEMO_EMAIL: "a@b.test",
        VANTLE_DEMO_PASSWORD: "pw",
      },
    ],
  ])("reads %s", (_case, argv, env) => {
    expect(readSettings(argv, env, cwd)).toEqual({
      kind: "run",
      settings: {
        port: 0,
        dataDir: "/work/here/d",
        demoEmail: "a@b.test",
        demoPassword: "pw",
        testControl: false,
        tokenLifetimeMs: 30 * DAY,
        signInLimit: { failures: 10, windowMs: 10 * MINUTE },
        uploadLimitMb: 100,
        processingDelayMs: 1500,
        supportIceServers: [],
        intakeMaxSingleBytes: 64 * 1024 * 1024,
        intakeMaxBytes: 4 * 1024 ** 3,
      },
    });
  });

  it.each([
    ["flags", ["--upload-limit-mb", "5", "--processing-delay-ms", "0"], {}],
    [
      "the environment",
      [],
      { VANTLE_DEMO_UPLOAD_LIMIT_MB: "5", VANTLE_DEMO_PROCESSING_DELAY_MS: "0" },
    ],
  ])("reads the upload limit and processing delay from %s", (_case, argv, env) => {
    const result = readSettings(argv, env, cwd);
    expect(result.kind === "run" && result.settings).toMatchObject({
      uploadLimitMb: 5,
      processingDelayMs: 0,
    });
  });

  it("reads the support service's settings, the agent key from the environment", () => {
    const result = readSettings(
      ["--support-port", "0", "--support-ice-servers", '[{"urls":"stun:127.0.0.1:3478"}]'],
      { VANTLE_SUPPORT_AGENT_KEY: "k1" },
      cwd,
    );
    expect(result.kind === "run" && result.settings).toMatchObject({
      supportPort: 0,
      supportAgentKey: "k1",
      supportIceServers: [{ urls: "stun:127.0.0.1:3478" }],
    });
  });

  it.each([
    [["--intake-max-single", "1000"], {}, 1000, 4 * 1024 ** 3],
    [["--intake-max-single=2G", "--intake-max-bytes", "10 GiB"], {}, 2 * 1024 ** 3, 10 * 1024 ** 3],
    [
      [],
      { VANTLE_DEMO_INTAKE_MAX_SINGLE: "64k", VANTLE_DEMO_INTAKE_MAX_BYTES: "5MiB" },
      65536,
      5 * 1024 ** 2,
    ],
  ])("reads the intake limits from %j %j", (argv, env, single, most) => {
    const result = readSettings(argv, env, cwd);
    expect(result.kind === "run" && result.settings).toMatchObject({
      intakeMaxSingleBytes: single,
      intakeMaxBytes: most,
    });
  });

  it.each([
    ["--intake-max-single", "0", "intake single-upload limit"],
    ["--intake-max-single", "1.5M", "intake single-upload limit"],
    ["--intake-max-bytes", "4T", "intake size limit"],
    ["--intake-max-bytes", "lots", "intake size limit"],
    ["--support-port", "x", "support port"],
    ["--support-ice-servers", "{}", "support ICE servers"],
    ["--support-ice-servers", "not json", "support ICE servers"],
    ["--upload-limit-mb", "0", "upload limit"],
    ["--upload-limit-mb", "1.5", "upload limit"],
    ["--processing-delay-ms", "-1", "processing delay"],
  ])("refuses %s %s", (flag, value, label) => {
    const result = readSettings([`${flag}=${value}`], {}, cwd);
    expect(result.kind).toBe("error");
    expect(result.kind === "error" && result.message).toContain(label);
  });

  it.each([
    ["flags", ["--token-days", "0.5", "--sign-in-failures", "3", "--sign-in-minutes", "2"], {}],
    [
      "the environment",
      [],
      {
        VANTLE_DEMO_TOKEN_DAYS: "0.5",
        VANTLE_DEMO_SIGN_IN_FAILURES: "3",
        VANTLE_DEMO_SIGN_IN_MINUTES: "2",
      },
    ],
  ])("reads the token lifetime and sign-in limit from %s", (_case, argv, env) => {
    const result = readSettings(argv, env, cwd);
    expect(result.kind === "run" && result.settings).toMatchObject({
      tokenLifetimeMs: DAY / 2,
      signInLimit: { failures: 3, windowMs: 2 * MINUTE },
    });
  });

  it.each([
    ["the flag", ["--test-control"], {}],
    ["the environment", [], { VANTLE_DEMO_TEST_CONTROL: "1" }],
  ])("turns the test control endpoint on by %s", (_case, argv, env) => {
    const result = readSettings(argv, env, cwd);
    expect(result.kind === "run" && result.settings.testControl).toBe(true);
  });

  it.each([
    [["--port", "http"], /port must be/],
    [["--port", "70000"], /port must be/],
    [["--port", "-1"], /port must be|ambiguous|argument/i],
    [["--demo-email", "not an email"], /demo email/],
    [["--token-days", "0"], 'token days must be a number from 0.001 to 3650, not "0"'],
    [["--token-days", "1e9"], /token days must be/],
    [["--token-days", "-3"], /token days must be|ambiguous|argument/i],
    [["--sign-in-failures", "2.5"], /sign-in failures must be a whole number from 1 to 1000/],
    [["--sign-in-minutes", "0x10"], /sign-in minutes must be a whole number from 1 to 1440/],
    [["--colour"], /Unknown option/],
    [["extra"], /positional/i],
  ])("refuses %j", (argv, message) => {
    const result = readSettings(argv, {}, cwd);
    expect(result.kind).toBe("error");
    expect(result.kind === "error" && result.message).toMatch(message);
  });
});
