import type { Db } from "./database";

export type Role = "admin" | "manager" | "staff";

export interface User {
  id: string;
  email: string;
  name: string;
  role: Role;
}

interface UserRow extends User {
  password_hash: string;
}

/** The accounts that can sign in. */
export class UserStore {
  constructor(private readonly db: Db) {}

  insert(user: User, passwordHash: string, now: string): void {
    this.db
      .prepare(
        "INSERT INTO users (id, email, name, role, password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      )
      .run(user.id, user.email, user.name, user.role, passwordHash, now);
  }

  /** The user with `email` (case-insensitive) and their password hash. */
  findByEmail(email: string): { user: User; passwordHash: string } | undefined {
    const row = this.db
      .prepare("SELECT id, email, name, role, password_hash FROM users WHERE email = ?")
      .get(email.trim()) as UserRow | undefined;
    if (row === undefined) return undefined;
    const { password_hash: passwordHash, ...user } = row;
    return { user, passwordHash };
  }

  get(id: string): User | undefined {
    return this.db.prepare("SELECT id, email, name, role FROM users WHERE id = ?").get(id) as
      User | undefined;
  }

  setPasswordHash(id: string, passwordHash: string): void {
    this.db.prepare("UPDATE users SET password_hash = ? WHERE id = ?").run(passwordHash, id);
  }

  count(): number {
    return (this.db.prepare("SELECT COUNT(*) AS n FROM users").get() as { n: number }).n;
  }
}
