import { describe, expect, it } from "vitest";
import {
  blankTask,
  editTask,
  readTasks,
  removeTask,
  tasksToSend,
  visibleTasks,
  type Task,
} from "./tasks.ts";

const ANN = { _id: "s1", user_full_name: "Ann Lee", user_code: "AL" };
const DUE = "2026-12-01T15:00:00.000Z";

function saved(id: string, change: Partial<Task> = {}): Task {
  return {
    ...blankTask(id),
    _id: id,
    reminder_title: "Order 7",
    reminder_due_date: DUE,
    reminder_assigned_staff: ANN,
    reminder_details: "call back",
    ...change,
  };
}

describe("which tasks are sent", () => {
  it.each<[string, (tasks: Task[]) => Task[], unknown[]]>([
    ["a blank new card is not sent", (tasks) => tasks, []],
    [
      "a new card with notes only goes undated, without an id",
      (tasks) => editTask(tasks, "new-1", { reminder_details: "ring the driver" }),
      [
        {
          reminder_title: "",
          reminder_due_date: null,
          reminder_assigned_staff: null,
          reminder_details: "ring the driver",
          inactive: false,
        },
      ],
    ],
    [
      "a new card with only an assignee is sent",
      (tasks) => editTask(tasks, "new-1", { reminder_assigned_staff: ANN }),
      [expect.objectContaining({ reminder_assigned_staff: ANN, reminder_due_date: null })],
    ],
    [
      "a new card with spaces for notes is still blank",
      (tasks) => editTask(tasks, "new-1", { reminder_details: "   " }),
      [],
    ],
    [
      "a removed new card is dropped",
      (tasks) => removeTask(editTask(tasks, "new-1", { reminder_due_date: DUE }), "new-1"),
      [],
    ],
  ])("%s", (_, change, sent) => {
    expect(tasksToSend(change([blankTask("new-1")]))).toEqual(sent);
  });

  it.each<[string, (tasks: Task[]) => Task[], unknown]>([
    [
      "a saved task whose date is cleared keeps its notes and assignee",
      (tasks) => editTask(tasks, "t1", { reminder_due_date: null }),
      {
        _id: "t1",
        reminder_title: "Order 7",
        reminder_due_date: null,
        reminder_assigned_staff: ANN,
        reminder_details: "call back",
        inactive: false,
      },
    ],
    [
      "a removed saved task goes with inactive true",
      (tasks) => removeTask(tasks, "t1"),
      expect.objectContaining({ _id: "t1", inactive: true, reminder_details: "call back" }),
    ],
    [
      "an untouched saved task goes as it is",
      (tasks) => tasks,
      expect.objectContaining({ _id: "t1", reminder_due_date: DUE, inactive: false }),
    ],
  ])("%s", (_, change, sent) => {
    expect(tasksToSend(change([saved("t1")]))).toEqual([sent]);
  });

  it("keeps a cleared card on the list and hides only removed saved tasks", () => {
    const tasks = removeTask(
      editTask([saved("t1"), saved("t2")], "t1", { reminder_due_date: null }),
      "t2",
    );
    expect(visibleTasks(tasks).map((task) => [task.key, task.reminder_due_date])).toEqual([
      ["t1", null],
    ]);
    expect(tasks).toHaveLength(2);
  });
});

describe("readTasks", () => {
  it("decodes the record's tasks, skipping rows without an id", () => {
    const answer = {
      hits: [
        {
          _id: "t1",
          reminder_title: "Order 7",
          reminder_due_date: DUE,
          reminder_assigned_staff: ANN,
          reminder_details: "call back",
        },
        { _id: 42, reminder_due_date: "not a date", reminder_assigned_staff: "s1" },
        { reminder_title: "no id" },
        "junk",
      ],
    };
    expect(readTasks(answer)).toEqual([
      saved("t1"),
      {
        ...blankTask("42"),
        _id: "42",
      },
    ]);
  });

  it.each([undefined, null, {}, { hits: null }, { hits: "x" }, []])(
    "treats %j as no tasks",
    (answer) => {
      expect(readTasks(answer)).toEqual([]);
    },
  );
});
