/** Receives one diagnostic line at a time (no trailing newline). */
export type Logger = (line: string) => void;

/** Writes diagnostic lines to standard error with a time stamp. */
export const stderrLogger: Logger = (line) => {
  process.stderr.write(`${new Date().toISOString()} ${line}\n`);
};

export const silentLogger: Logger = () => {};
