import { startServer } from "./server";
import { readSettings, USAGE } from "./settings";
import { stderrLogger } from "./logger";
import { startSupportService, type SupportService } from "./support/service";

async function main(): Promise<number> {
  // `npm --prefix server start` runs in server/; relative paths still mean the
  // directory the user typed the command in, which npm passes as INIT_CWD.
  const cwd = process.env.INIT_CWD ?? process.cwd();
  const result = readSettings(process.argv.slice(2), process.env, cwd);
  if (result.kind === "help") {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  if (result.kind === "error") {
    process.stderr.write(`vantle demo server: ${result.message}\n\n${USAGE}\n`);
    return 2;
  }
  const { settings } = result;

  let server;
  try {
    server = await startServer({
      port: settings.port,
      dataDir: settings.dataDir,
      log: stderrLogger,
      demo: { email: settings.demoEmail, password: settings.demoPassword },
      testControl: settings.testControl,
      updatesDir: settings.updatesDir,
      tokenLifetimeMs: settings.tokenLifetimeMs,
      signInLimit: settings.signInLimit,
      uploadLimitMb: settings.uploadLimitMb,
      processingDelayMs: settings.processingDelayMs,
      intakeMaxSingleBytes: settings.intakeMaxSingleBytes,
      intakeMaxBytes: settings.intakeMaxBytes,
    });
  } catch (err) {
    process.stderr.write(
      `vantle demo server: could not start: ${err instanceof Error ? err.message : String(err)}\n`,
    );
    return 1;
  }

  let support: SupportService | undefined;
  if (settings.supportPort !== undefined) {
    try {
      support = await startSupportService({
        port: settings.supportPort,
        agentKey: settings.supportAgentKey,
        iceServers: settings.supportIceServers,
        log: stderrLogger,
      });
    } catch (err) {
      await server.close();
      process.stderr.write(
        `vantle demo server: the support service could not start: ${err instanceof Error ? err.message : String(err)}\n`,
      );
      return 1;
    }
  }

  // Tools read the port from the first line; keep its wording.
  process.stdout.write(`vantle demo server listening on ${server.url}\n`);
  process.stdout.write(
    `demo sign-in: email ${settings.demoEmail}  password ${settings.demoPassword}\n`,
  );
  process.stdout.write(`data directory: ${settings.dataDir}\n`);
  if (settings.updatesDir !== undefined) {
    process.stdout.write(
      `update feed: ${server.url}vantle-updates/latest.json from ${settings.updatesDir}\n`,
    );
  }
  if (support !== undefined) {
    // Tools read the support service's port from this line; keep its wording.
    process.stdout.write(`vantle support service listening on ${support.url}\n`);
  }
  if (settings.testControl) {
    process.stdout.write(
      "test control endpoints on: api/testEmit, api/testBackupRun, api/testDriveState (loopback only)\n",
    );
  }

  const running = server;
  await new Promise<void>((resolve) => {
    const stop = (signal: NodeJS.Signals) => {
      stderrLogger(`received ${signal}, shutting down`);
      Promise.all([running.close(), support?.close()]).then(
        () => {
          resolve();
        },
        (err: unknown) => {
          stderrLogger(`shutdown failed: ${String(err)}`);
          resolve();
        },
      );
    };
    process.once("SIGINT", stop);
    process.once("SIGTERM", stop);
  });
  return 0;
}

main().then(
  (code) => process.exit(code),
  (err: unknown) => {
    process.stderr.write(
      `vantle demo server: ${err instanceof Error ? (err.stack ?? err.message) : String(err)}\n`,
    );
    process.exit(1);
  },
);
