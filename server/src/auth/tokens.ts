import { createHash, randomBytes } from "node:crypto";
import type { Db } from "../db/database";
import type { User } from "../db/users";

/** 256 random bits per token. */
const TOKEN_BYTES = 32;
/** Longer presented values cannot be tokens of ours; refuse them without a lookup. */
const MAX_TOKEN_LENGTH = 128;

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
 * digests with their user and creation time.
 */
export class TokenStore {
  constructor(private readonly db: Db) {}

  /** Creates a token for `userId`; the returned value is not kept anywhere. */
  issue(userId: string, now: string): string {
    const token = randomBytes(TOKEN_BYTES).toString("base64url");
    this.db
      .prepare("INSERT INTO tokens (token_hash, user_id, created_at) VALUES (?, ?, ?)")
      .run(tokenDigest(token), userId, now);
    return token;
  }

  /** The session of `token`, or undefined when it is unknown or revoked. */
  resolve(token: string): Session | undefined {
    if (token.length === 0 || token.length > MAX_TOKEN_LENGTH) return undefined;
    const tokenHash = tokenDigest(token);
    const user = this.db
      .prepare(
        `SELECT users.id, users.email, users.name, users.role
           FROM tokens JOIN users ON users.id = tokens.user_id
          WHERE tokens.token_hash = ?`,
      )
      .get(tokenHash) as User | undefined;
    return user === undefined ? undefined : { user, tokenHash };
  }

  revoke(tokenHash: string): void {
    this.db.prepare("DELETE FROM tokens WHERE token_hash = ?").run(tokenHash);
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
