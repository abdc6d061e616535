import { createHash, randomBytes } from "node:crypto";
import type { Db } from "../db/database";
import type { User } from "../db/users";

/** 256 random bits per token. */
const TOKEN_BYTES = 32;
/** Longer presented values cannot be tokens of ours; refuse them without a lookup. */
const MAX_TOKEN_LENGTH = 128;

/** How long a token lives without being used, unless the server is told otherwise. */
export const DEFAULT_TOKEN_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;

/** SHA-256 of a token, as stored. */
export function tokenDigest(token: string): string {
  return createHash("sha256").update(token, "utf8").digest("hex");
}

export interface Session {
  user: User;
  /** Digest of the token the request presented; identifies the session. */
  tokenHash: string;
}

/**
 * Access tokens: random values handed to the client once, stored only as
 * digests with their user, creation time and last use.
 *
 * A token expires `lifetimeMs` after its last use (each use renews it); an
 * expired token is treated exactly like one that was never issued, and is
 * removed when it is next presented or by `removeExpired`.
 */
export class TokenStore {
  constructor(
    private readonly db: Db,
    private readonly lifetimeMs: number,
    private readonly now: () => Date,
  ) {}

  /** Creates a token for `userId`; the returned value is not kept anywhere. */
  issue(userId: string): string {
    const token = randomBytes(TOKEN_BYTES).toString("base64url");
    const now = this.now().toISOString();
    this.db
      .prepare("INSERT INTO tokens (token_hash, user_id, created_at, used_at) VALUES (?, ?, ?, ?)")
      .run(tokenDigest(token), userId, now, now);
    return token;
  }

  /**
   * The session of `token`, or undefined when it is unknown, revoked or
   * expired. A valid token counts as used now.
   */
  resolve(token: string): Session | undefined {
    if (token.length === 0 || token.length > MAX_TOKEN_LENGTH) return undefined;
    const tokenHash = tokenDigest(token);
    const row = this.db
      .prepare(
        `SELECT users.id, users.email, users.name, users.role, tokens.used_at
           FROM tokens JOIN users ON users.id = tokens.user_id
          WHERE tokens.token_hash = ?`,
      )
      .get(tokenHash) as (User & { used_at: string }) | undefined;
    if (row === undefined) return undefined;
    const now = this.now();
    if (row.used_at <= this.cutoff(now)) {
      this.revoke(tokenHash);
      return undefined;
    }
    this.db
      .prepare("UPDATE tokens SET used_at = ? WHERE token_hash = ?")
      .run(now.toISOString(), tokenHash);
    const { used_at: _usedAt, ...user } = row;
    return { user, tokenHash };
  }

  revoke(tokenHash: string): void {
    this.db.prepare("DELETE FROM tokens WHERE token_hash = ?").run(tokenHash);
  }

  /** Removes every expired token; answers their digests. */
  removeExpired(): string[] {
    return this.db
      .prepare("DELETE FROM tokens WHERE used_at <= ? RETURNING token_hash")
      .pluck()
      .all(this.cutoff(this.now())) as string[];
  }

  /** Tokens last used at or before this moment have expired. */
  private cutoff(now: Date): string {
    return new Date(now.getTime() - this.lifetimeMs).toISOString();
  }
}

/**
 * The token of an `Authorization: Bearer <token>` header, or undefined when
 * the header is absent or uses another scheme.
 */
export function bearerToken(header: string | undefined): string | undefined {
  if (header === undefined) return undefined;
  const match = /^Bearer[ ]+(\S+)\s*$/i.exec(header);
  return match?.[1];
}
