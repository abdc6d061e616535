import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { DEFAULT_SIGN_IN_LIMIT, type SignInLimit } from "./auth/attempts";
import { DEFAULT_TOKEN_LIFETIME_MS } from "./auth/tokens";
import { describeRule, fitsRule, type NumberRule } from "./http/fields";

export const DEFAULT_PORT = 8787;
const DAY_MS = 24 * 60 * 60 * 1000;
const MINUTE_MS = 60 * 1000;
const DEFAULT_TOKEN_DAYS = DEFAULT_TOKEN_LIFETIME_MS / DAY_MS;
const DEFAULT_SIGN_IN_FAILURES = DEFAULT_SIGN_IN_LIMIT.failures;
const DEFAULT_SIGN_IN_MINUTES = DEFAULT_SIGN_IN_LIMIT.windowMs / MINUTE_MS;

const TOKEN_DAYS_RULE: NumberRule = { min: 0.001, max: 3650 };
const SIGN_IN_FAILURES_RULE: NumberRule = { whole: true, min: 1, max: 1000 };
const SIGN_IN_MINUTES_RULE: NumberRule = { whole: true, min: 1, max: 1440 };
const UPLOAD_LIMIT_RULE: NumberRule = { whole: true, min: 1, max: 100_000 };
const PROCESSING_DELAY_RULE: NumberRule = { whole: true, min: 0, max: 600_000 };
const DEFAULT_UPLOAD_LIMIT_MB = 100;
const DEFAULT_PROCESSING_DELAY_MS = 1500;
const MIB = 1024 * 1024;
const DEFAULT_INTAKE_MAX_SINGLE = 64 * MIB;
const DEFAULT_INTAKE_MAX_BYTES = 4 * 1024 * MIB;
/** Multipliers of the size suffixes a byte setting may carry. */
const SIZE_UNITS: Record<string, number> = {
  "": 1,
  b: 1,
  k: 1024,
  kib: 1024,
  m: MIB,
  mib: MIB,
  g: 1024 * MIB,
  gib: 1024 * MIB,
};

/** Demo credentials printed at start; change them with the settings below. */
export const DEFAULT_DEMO_EMAIL = "demo@vantle.test";
export const DEFAULT_DEMO_PASSWORD = "vantle-demo";

/** `server/.data`, wherever the server is started from. */
export const DEFAULT_DATA_DIR = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "..",
  ".data",
);

export interface Settings {
  port: number;
  dataDir: string;
  demoEmail: string;
  demoPassword: string;
  /** Serve the test control endpoint (pushes any realtime event); tests only. */
  testControl: boolean;
  /** Directory of the update feed (latest.json and archives); none: no feed. */
  updatesDir?: string | undefined;
  /** How long an access token lives after its last use. */
  tokenLifetimeMs: number;
  /** Failed sign-ins an account takes within a window before it must wait. */
  signInLimit: SignInLimit;
  /** Largest uploaded file, in MB. */
  uploadLimitMb: number;
  /** How long each step of processing an uploaded file takes. */
  processingDelayMs: number;
  /** The support service's port (0: a free one); none: no support service. */
  supportPort?: number | undefined;
  /** The key support agents sign in with; none: no agent can connect. */
  supportAgentKey?: string | undefined;
  /** The ICE servers handed to a client when an agent accepts. */
  supportIceServers: unknown[];
  /** Intake files of this many bytes or more must be sent in parts. */
  intakeMaxSingleBytes: number;
  /** Largest intake file sent in parts, in bytes. */
  intakeMaxBytes: number;
}

export type SettingsResult =
  { kind: "run"; settings: Settings } | { kind: "help" } | { kind: "error"; message: string };

export const USAGE = `Usage: npm --prefix server start -- [options]

Options (each also read from the environment variable shown; flags win):
  --port N            port on 127.0.0.1, 0 picks a free one   VANTLE_DEMO_PORT (default ${DEFAULT_PORT})
  --data DIR          directory of the database                VANTLE_DEMO_DATA (default server/.data)
  --demo-email EMAIL  email of the demo account                VANTLE_DEMO_EMAIL (default ${DEFAULT_DEMO_EMAIL})
  --demo-password PW  password of the demo account             VANTLE_DEMO_PASSWORD (default ${DEFAULT_DEMO_PASSWORD})
  --test-control      serve the api/test* paths (loopback)     VANTLE_DEMO_TEST_CONTROL=1 (default off)
  --updates DIR       serve DIR as the update feed             VANTLE_DEMO_UPDATES (default none)
                      (vantle-updates/latest.json and archives; scripts/make-update-feed.sh)
  --token-days N      days a token lives after its last use    VANTLE_DEMO_TOKEN_DAYS (default ${DEFAULT_TOKEN_DAYS})
  --sign-in-failures N
                      failed sign-ins of one account within    VANTLE_DEMO_SIGN_IN_FAILURES (default ${DEFAULT_SIGN_IN_FAILURES})
                      the window before it must wait
  --sign-in-minutes N the window, in minutes                   VANTLE_DEMO_SIGN_IN_MINUTES (default ${DEFAULT_SIGN_IN_MINUTES})
  --upload-limit-mb N largest uploaded file, in MB            VANTLE_DEMO_UPLOAD_LIMIT_MB (default ${DEFAULT_UPLOAD_LIMIT_MB})
  --processing-delay-ms N
                      time each step of processing an         VANTLE_DEMO_PROCESSING_DELAY_MS (default ${DEFAULT_PROCESSING_DELAY_MS})
                      uploaded file takes
  --support-port N    run the support service on port N        VANTLE_DEMO_SUPPORT_PORT (default none)
                      (0 picks a free one)
  --support-agent-key KEY
                      the key support agents sign in with      VANTLE_SUPPORT_AGENT_KEY (default none:
                                                               no agent can connect)
  --support-ice-servers JSON
                      ICE servers for support sessions, a     VANTLE_SUPPORT_ICE_SERVERS (default [])
                      JSON list
  --intake-max-single SIZE
                      intake files this large or larger must  VANTLE_DEMO_INTAKE_MAX_SINGLE (default 64M)
                      be sent in parts (bytes, or with K, M or G)
  --intake-max-bytes SIZE
                      largest intake file sent in parts        VANTLE_DEMO_INTAKE_MAX_BYTES (default 4G)
  --help              print this text`;

/**
 * Reads the settings from command-line flags, then the environment, then the
 * defaults. Relative data directories are taken from `cwd`.
 * Returns an error text for unknown flags or unusable values.
 */
export function readSettings(
  argv: readonly string[],
  env: Readonly<Record<string, string | undefined>>,
  cwd: string,
): SettingsResult {
  let values;
  try {
    ({ values } = parseArgs({
      args: [...argv],
      strict: true,
      allowPositionals: false,
      options: {
        port: { type: "string" },
        data: { type: "string" },
        "demo-email": { type: "string" },
        "demo-password": { type: "string" },
        "test-control": { type: "boolean" },
        updates: { type: "string" },
        "token-days": { type: "string" },
        "sign-in-failures": { type: "string" },
        "sign-in-minutes": { type: "string" },
        "upload-limit-mb": { type: "string" },
        "processing-delay-ms": { type: "string" },
        "support-port": { type: "string" },
        "support-agent-key": { type: "string" },
        "support-ice-servers": { type: "string" },
        "intake-max-single": { type: "string" },
        "intake-max-bytes": { type: "string" },
        help: { type: "boolean" },
      },
    }));
  } catch (err) {
    return { kind: "error", message: err instanceof Error ? err.message : String(err) };
  }
  if (values.help) return { kind: "help" };

  const pick = (flag: string | undefined, name: string): string | undefined =>
    flag ?? (env[name] === "" ? undefined : env[name]);

  const portText = pick(values.port, "VANTLE_DEMO_PORT");
  let port = DEFAULT_PORT;
  if (portText !== undefined) {
    if (!/^\d+$/.test(portText) || Number(portText) > 65535) {
      return {
        kind: "error",
        message: `port must be a whole number from 0 to 65535, not "${portText}"`,
      };
    }
    port = Number(portText);
  }

  const dataText = pick(values.data, "VANTLE_DEMO_DATA");
  const dataDir = dataText === undefined ? DEFAULT_DATA_DIR : path.resolve(cwd, dataText);

  const demoEmail = (pick(values["demo-email"], "VANTLE_DEMO_EMAIL") ?? DEFAULT_DEMO_EMAIL).trim();
  if (!/^[^\s@]+@[^\s@]+$/.test(demoEmail)) {
    return { kind: "error", message: `demo email must be an email address, not "${demoEmail}"` };
  }
  const demoPassword =
    pick(values["demo-password"], "VANTLE_DEMO_PASSWORD") ?? DEFAULT_DEMO_PASSWORD;

  const testControl = values["test-control"] === true || env.VANTLE_DEMO_TEST_CONTROL === "1";

  const updatesText = pick(values.updates, "VANTLE_DEMO_UPDATES");
  const updatesDir = updatesText === undefined ? undefined : path.resolve(cwd, updatesText);

  const tokenDays = numberSetting(
    pick(values["token-days"], "VANTLE_DEMO_TOKEN_DAYS"),
    "token days",
    TOKEN_DAYS_RULE,
    DEFAULT_TOKEN_DAYS,
  );
  if (typeof tokenDays === "string") return { kind: "error", message: tokenDays };
  const failures = numberSetting(
    pick(values["sign-in-failures"], "VANTLE_DEMO_SIGN_IN_FAILURES"),
    "sign-in failures",
    SIGN_IN_FAILURES_RULE,
    DEFAULT_SIGN_IN_FAILURES,
  );
  if (typeof failures === "string") return { kind: "error", message: failures };
  const minutes = numberSetting(
    pick(values["sign-in-minutes"], "VANTLE_DEMO_SIGN_IN_MINUTES"),
    "sign-in minutes",
    SIGN_IN_MINUTES_RULE,
    DEFAULT_SIGN_IN_MINUTES,
  );
  if (typeof minutes === "string") return { kind: "error", message: minutes };
  const uploadLimitMb = numberSetting(
    pick(values["upload-limit-mb"], "VANTLE_DEMO_UPLOAD_LIMIT_MB"),
    "upload limit",
    UPLOAD_LIMIT_RULE,
    DEFAULT_UPLOAD_LIMIT_MB,
  );
  if (typeof uploadLimitMb === "string") return { kind: "error", message: uploadLimitMb };
  const processingDelayMs = numberSetting(
    pick(values["processing-delay-ms"], "VANTLE_DEMO_PROCESSING_DELAY_MS"),
    "processing delay",
    PROCESSING_DELAY_RULE,
    DEFAULT_PROCESSING_DELAY_MS,
  );
  if (typeof processingDelayMs === "string") return { kind: "error", message: processingDelayMs };
  const intakeMaxSingleBytes = sizeSetting(
    pick(values["intake-max-single"], "VANTLE_DEMO_INTAKE_MAX_SINGLE"),
    "intake single-upload limit",
    DEFAULT_INTAKE_MAX_SINGLE,
  );
  if (typeof intakeMaxSingleBytes === "string") {
    return { kind: "error", message: intakeMaxSingleBytes };
  }
  const intakeMaxBytes = sizeSetting(
    pick(values["intake-max-bytes"], "VANTLE_DEMO_INTAKE_MAX_BYTES"),
    "intake size limit",
    DEFAULT_INTAKE_MAX_BYTES,
  );
  if (typeof intakeMaxBytes === "string") return { kind: "error", message: intakeMaxBytes };

  const supportPortText = pick(values["support-port"], "VANTLE_DEMO_SUPPORT_PORT");
  let supportPort: number | undefined;
  if (supportPortText !== undefined) {
    if (!/^\d+$/.test(supportPortText) || Number(supportPortText) > 65535) {
      return {
        kind: "error",
        message: `support port must be a whole number from 0 to 65535, not "${supportPortText}"`,
      };
    }
    supportPort = Number(supportPortText);
  }
  const supportAgentKey = pick(values["support-agent-key"], "VANTLE_SUPPORT_AGENT_KEY");
  const iceText = pick(values["support-ice-servers"], "VANTLE_SUPPORT_ICE_SERVERS");
  let supportIceServers: unknown[] = [];
  if (iceText !== undefined) {
    let parsed: unknown;
    try {
      parsed = JSON.parse(iceText);
    } catch {
      parsed = undefined;
    }
    if (!Array.isArray(parsed)) {
      return { kind: "error", message: "support ICE servers must be a JSON list" };
    }
    supportIceServers = parsed;
  }

  return {
    kind: "run",
    settings: {
      port,
      dataDir,
      demoEmail,
      demoPassword,
      testControl,
      updatesDir,
      tokenLifetimeMs: Math.round(tokenDays * DAY_MS),
      signInLimit: { failures, windowMs: minutes * MINUTE_MS },
      uploadLimitMb,
      processingDelayMs,
      supportPort,
      supportAgentKey,
      supportIceServers,
      intakeMaxSingleBytes,
      intakeMaxBytes,
    },
  };
}

/**
 * The byte count a size setting's text gives ("1000", "64M", "4GiB"), or
 * `fallback` when it is not set, or an error text naming the setting when it
 * is no whole number of at least 1 byte with one of the known suffixes.
 */
function sizeSetting(text: string | undefined, label: string, fallback: number): number | string {
  if (text === undefined) return fallback;
  const match = /^(\d{1,15})\s*([a-z]*)$/i.exec(text.trim());
  const unit = match === null ? undefined : SIZE_UNITS[match[2]!.toLowerCase()];
  const value = match === null || unit === undefined ? Number.NaN : Number(match[1]) * unit;
  if (!Number.isSafeInteger(value) || value < 1) {
    return `${label} must be a whole number of bytes of at least 1, optionally with K, M or G, not "${text}"`;
  }
  return value;
}

/**
 * The number a setting's text gives, or `fallback` when it is not set, or an
 * error text naming the setting when the text is no plain decimal number or
 * the number breaks `rule`.
 */
function numberSetting(
  text: string | undefined,
  label: string,
  rule: NumberRule,
  fallback: number,
): number | string {
  if (text === undefined) return fallback;
  const value = /^\d+(\.\d+)?$/.test(text.trim()) ? Number(text) : Number.NaN;
  if (!fitsRule(value, rule)) return `${label} must be ${describeRule(rule)}, not "${text}"`;
  return value;
}
