/** How many failed sign-ins an account takes within the window before it must wait. */
export interface SignInLimit {
  /** Failures allowed within `windowMs`; the next attempt waits. */
  failures: number;
  windowMs: number;
}

export const DEFAULT_SIGN_IN_LIMIT: SignInLimit = { failures: 10, windowMs: 10 * 60 * 1000 };

/**
 * Failed sign-ins per account, to stop password guessing.
 *
 * Accounts are keyed by the email as typed (trimmed, any case), whether or
 * not such an account exists, so the answers do not tell which emails are
 * known. Once an account has `failures` failures within `windowMs`, every
 * attempt is refused without checking the password until the oldest of them
 * is `windowMs` old. A successful sign-in clears the account's failures.
 * Kept in memory: a restart forgets them.
 */
export class SignInAttempts {
  private readonly failed = new Map<string, number[]>();

  constructor(
    private readonly limit: SignInLimit,
    private readonly now: () => Date,
  ) {}

  /**
   * Starts a sign-in of `email`: answers how many milliseconds it must wait
   * first (the attempt is refused), or 0 when it may go on. An attempt that
   * goes on counts as failed until `succeed` is called, so attempts made in
   * parallel cannot pass the limit while their passwords are being checked.
   */
  begin(email: string): number {
    const key = keyOf(email);
    const recent = this.recent(key);
    if (recent.length >= this.limit.failures) {
      return recent[recent.length - this.limit.failures]! + this.limit.windowMs - this.time();
    }
    recent.push(this.time());
    this.failed.set(key, recent);
    return 0;
  }

  /** Clears the failures of `email` after it signed in. */
  succeed(email: string): void {
    this.failed.delete(keyOf(email));
  }

  /** Forgets failures that are out of the window, so guesses at many emails do not pile up. */
  sweep(): void {
    for (const key of [...this.failed.keys()]) this.recent(key);
  }

  /** The failures of `key` within the window, oldest first; forgets the older ones. */
  private recent(key: string): number[] {
    const since = this.time() - this.limit.windowMs;
    const kept = (this.failed.get(key) ?? []).filter((at) => at > since);
    if (kept.length === 0) this.failed.delete(key);
    else this.failed.set(key, kept);
    return kept;
  }

  private time(): number {
    return this.now().getTime();
  }
}

function keyOf(email: string): string {
  return email.trim().toLowerCase();
}

/** "45 seconds", "1 minute", "7 minutes": a wait as a person reads it, rounded up. */
export function describeWait(ms: number): string {
  const seconds = Math.max(1, Math.ceil(ms / 1000));
  if (seconds < 60) return seconds === 1 ? "1 second" : `${seconds} seconds`;
  const minutes = Math.ceil(seconds / 60);
  return minutes === 1 ? "1 minute" : `${minutes} minutes`;
}
