import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;

beforeAll(async () => {
  server = await startTestServer();
});
afterAll(async () => {
  await server?.close();
});

describe("the demo locks", () => {
  it("hold two orders in progress and a company, each by a staff member with an account", async () => {
    const token = await server.signIn();
    const { io } = await import("socket.io-client");
    const socket = io(server.url, { transports: ["websocket"], auth: { token } });
    const locks = await new Promise<Record<string, { user_id: string; user_full_name: string }>>(
      (resolve) => {
        socket.on("emitAllUpdate", (update: { updateName: string; updateDoc: any }) => {
          if (update.updateName === "lockedDocs") resolve(update.updateDoc);
        });
        socket.emit("join-user", {});
      },
    );
    socket.disconnect();
    expect(Object.keys(locks)).toHaveLength(3);
    const config = (await server.post("api/userConfig", {}, { token })).body;
    const kinds: string[] = [];
    for (const [id, entry] of Object.entries(locks)) {
      expect(entry.user_id).not.toBe(config.currentUserId);
      expect(entry.user_full_name).toEqual(expect.any(String));
      const order = await server.post(
        "api/crudFetch",
        { document_id: id, entity: "order" },
        { token },
      );
      if (order.status === 200) {
        expect(order.body.order_status).toBe("in_progress");
        kinds.push("order");
      } else {
        const company = await server.post(
          "api/crudFetch",
          { document_id: id, entity: "company" },
          { token },
        );
        expect(company.status).toBe(200);
        kinds.push("company");
      }
    }
    expect(kinds.sort()).toEqual(["company", "order", "order"]);
  });
});
