import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import {
  readRecordIds,
  readStaff,
  settle,
  watchSocket,
  type StaffMember,
  type Watcher,
} from "../testing/people";

let server: TestServer;
let staff: StaffMember[];
let orderIds: string[];
let me: string;
let myStaff: StaffMember;
const watchers: Watcher[] = [];

beforeAll(async () => {
  server = await startTestServer();
  staff = readStaff(server);
  orderIds = readRecordIds(server, "order");
  me = await server.signIn();
  myStaff = staff.find((s) => s.email === "demo@vantle.test")!;
});

afterAll(async () => {
  for (const w of watchers) w.socket.close();
  await server?.close();
});

function edit(documentId: string, reminders: unknown[], entity = "order") {
  return server.post(
    "api/remindersEdit",
    { reminders, reminder_document_id: documentId, reminder_entity: entity },
    { token: me },
  );
}

const hourAgo = () => new Date(Date.now() - 60 * 60 * 1000).toISOString();
const inAWeek = () => new Date(Date.now() + 7 * 24 * 60 * 60 * 1000).toISOString();

describe("tasks on a record", () => {
  it("adds, changes and removes tasks, keeping the record's next task and the counters", async () => {
    const id = orderIds.pop()!;
    const mySocket = await watchSocket(server, me);
    watchers.push(mySocket);
    const countBefore = (await server.post("api/userConfig", {}, { token: me })).body.reminderCount;

    const added = await edit(id, [
      { reminder_due_date: inAWeek(), reminder_assigned_staff: null, reminder_details: "later" },
      {
        reminder_due_date: hourAgo(),
        reminder_assigned_staff: { _id: myStaff.staffId, document_title: myStaff.title },
        reminder_details: "call back",
      },
      { reminder_due_date: null, reminder_details: "undated notes" },
    ]);
    expect(added.status).toBe(200);
    const [soon, later, undated] = added.body.hits;
    expect(soon).toMatchObject({
      reminder_details: "call back",
      reminder_assigned_staff: {
        _id: myStaff.staffId,
        user_full_name: "Demo User",
        user_code: "DU",
      },
    });
    expect(later.reminder_details).toBe("later");
    expect(undated).toMatchObject({ reminder_due_date: null, reminder_details: "undated notes" });

    // Server truth to every socket, the caller's own included, and the caller's counter.
    const patch = await mySocket.next(
      (event, payload) =>
        event === "emitWorkspacePatch" &&
        payload.workspaceId === id &&
        payload.patch.document_next_reminder_date === soon.reminder_due_date,
    );
    expect(patch).toMatchObject({
      dirty: false,
      patch: { document_next_reminder_staff: { _id: myStaff.staffId, user_code: "DU" } },
    });
    const count = await mySocket.next(
      (event, payload) => event === "emitUserUpdate" && payload.action?.label === "reminderCount",
    );
    expect(count.action.count).toBe(countBefore + 1);
    expect((await server.post("api/userConfig", {}, { token: me })).body.reminderCount).toBe(
      countBefore + 1,
    );
    const record = await server.post(
      "api/crudFetch",
      { entity: "order", document_id: id },
      {
        token: me,
      },
    );
    expect(record.body.document_next_reminder_date).toBe(soon.reminder_due_date);

    const mine = await server.post("api/remindersFetchAll", {}, { token: me });
    expect(mine.body.hits.find((h: any) => h._id === soon._id)).toMatchObject({
      reminder_entity: "order",
      reminder_document_id: id,
    });
    const dates = mine.body.hits.map((h: any) => h.reminder_due_date);
    const firstUndated = dates.indexOf(null);
    if (firstUndated >= 0)
      expect(dates.slice(firstUndated).every((d: any) => d === null)).toBe(true);
    const dated = dates.filter((d: any) => d !== null);
    expect(dated).toEqual([...dated].sort());

    // Clearing the date keeps the task; removing the other leaves no next task.
    mySocket.events.length = 0;
    const changed = await edit(id, [
      { ...soon, reminder_due_date: null },
      { ...later, inactive: true },
    ]);
    expect(changed.body.hits.map((h: any) => [h._id, h.reminder_due_date])).toEqual([
      [soon._id, null],
      [undated._id, null],
    ]);
    const cleared = await mySocket.next(
      (event, payload) => event === "emitWorkspacePatch" && payload.workspaceId === id,
    );
    expect(cleared.patch).toEqual({
      document_next_reminder_date: null,
      document_next_reminder_staff: null,
    });
    const lowered = await mySocket.next(
      (event, payload) => event === "emitUserUpdate" && payload.action?.label === "reminderCount",
    );
    expect(lowered.action.count).toBe(countBefore);
    const fetched = await server.post(
      "api/remindersFetch",
      { reminder_document_id: id },
      {
        token: me,
      },
    );
    expect(fetched.body.hits).toEqual(changed.body.hits);
  });

  it("pushes nothing when the next task stays as it was", async () => {
    const id = orderIds.pop()!;
    const added = await edit(id, [{ reminder_due_date: inAWeek(), reminder_details: "a" }]);
    const mySocket = await watchSocket(server, me);
    watchers.push(mySocket);
    await edit(id, [{ ...added.body.hits[0], reminder_details: "b" }]);
    await settle();
    expect(mySocket.events.filter((e) => e.event === "emitWorkspacePatch")).toEqual([]);
  });

  it.each([
    [
      "a due date that is no date-time",
      { reminder_due_date: "tomorrow" },
      400,
      "reminders[1].reminder_due_date must be an ISO date-time",
    ],
    [
      "a day without a time",
      { reminder_due_date: "2026-12-01" },
      400,
      "reminders[1].reminder_due_date must be an ISO date-time",
    ],
    [
      "an unknown assignee",
      { reminder_assigned_staff: { _id: "nope" } },
      400,
      "No staff member with id nope",
    ],
    [
      "details too long",
      { reminder_details: "x".repeat(2001) },
      400,
      "Task details hold at most 2000 characters",
    ],
    ["an unknown task id", { _id: "nope" }, 400, "No task with id nope"],
  ])("refuses %s and stores nothing", async (_case, change, status, error) => {
    const id = orderIds.pop()!;
    const reply = await edit(id, [{ reminder_details: "kept?" }, change]);
    expect(reply).toMatchObject({ status, body: { error } });
    const fetched = await server.post(
      "api/remindersFetch",
      { reminder_document_id: id },
      {
        token: me,
      },
    );
    expect(fetched.body.hits).toEqual([]);
  });

  it("refuses a task of another record", async () => {
    const [one, other] = [orderIds.pop()!, orderIds.pop()!];
    const task = (await edit(one, [{ reminder_details: "mine" }])).body.hits[0];
    expect(await edit(other, [task])).toMatchObject({
      status: 400,
      body: { error: `Task ${task._id} belongs to another record` },
    });
  });

  it.each([
    [
      "api/remindersEdit",
      { reminders: [], reminder_document_id: "nope", reminder_entity: "order" },
      404,
    ],
    ["api/remindersEdit", { reminders: [], reminder_entity: "order" }, 400],
    [
      "api/remindersEdit",
      { reminders: {}, reminder_document_id: "x", reminder_entity: "order" },
      400,
    ],
    [
      "api/remindersEdit",
      { reminders: [], reminder_document_id: "x", reminder_entity: "ship" },
      400,
    ],
    ["api/remindersFetch", { reminder_document_id: "nope" }, 404],
    ["api/remindersFetch", {}, 400],
  ])("%s with %j answers %i", async (apiPath, body, status) => {
    expect((await server.post(apiPath, body, { token: me })).status).toBe(status);
  });

  it("refuses a record of another entity", async () => {
    const id = orderIds.pop()!;
    expect(await edit(id, [], "company")).toMatchObject({
      status: 400,
      body: { error: `Record ${id} is a order, not a company` },
    });
  });
});

describe("a save", () => {
  it("leaves the fields the server keeps as they are", async () => {
    const id = orderIds.pop()!;
    await edit(id, [{ reminder_due_date: inAWeek(), reminder_details: "x" }]);
    const before = (
      await server.post(
        "api/crudFetch",
        { entity: "order", document_id: id },
        {
          token: me,
        },
      )
    ).body;
    const saved = await server.post(
      "api/crudEdit",
      {
        entity: "order",
        document: {
          _id: id,
          document_next_reminder_date: null,
          document_next_reminder_staff: { _id: "x" },
          file_docs: [{ _id: "f" }],
          flag_docs: [],
        },
      },
      { token: me },
    );
    expect(saved.status).toBe(200);
    expect(saved.body.document.document_next_reminder_date).toBe(
      before.document_next_reminder_date,
    );
    expect(saved.body.document.file_docs).toBeUndefined();
  });
});
