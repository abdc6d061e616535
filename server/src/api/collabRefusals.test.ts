import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { readStaff } from "../testing/people";

let server: TestServer;
let staffToken: string;

beforeAll(async () => {
  server = await startTestServer();
  const staffUser = readStaff(server).find((s) => s.role === "staff")!;
  staffToken = await server.signIn(staffUser.email!);
});

afterAll(async () => {
  await server?.close();
});

const PATHS = [
  "api/linkFetch",
  "api/linkEdit",
  "api/linksFetch",
  "api/linkSeen",
  "api/remindersFetch",
  "api/remindersEdit",
  "api/remindersFetchAll",
  "api/flagFetch",
  "api/flagToggleMute",
  "api/flagsFetch",
  "api/filesFetch",
  "api/fileMove",
  "api/addFile",
];
const BODIES = [
  {},
  { document_id: "x", link_id: "x", flag_id: "x", file_id: "x", reminder_document_id: "x" },
  { boxData: 1, reminders: "x", options: [], link_users: null },
];

describe("links, tasks, flags and files", () => {
  it.each(PATHS)("%s never answers 403 nor fails", async (apiPath) => {
    for (const body of BODIES) {
      const reply = await server.post(apiPath, body, { token: staffToken });
      expect(reply.status).not.toBe(403);
      expect(reply.status).toBeLessThan(500);
      expect(reply.body).toEqual(expect.any(Object));
    }
  });
});
