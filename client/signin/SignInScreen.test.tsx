// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../auth/SignInProvider.tsx";
import { createSignInState, type SignInState } from "../auth/signInState.ts";
import { createClientStorage, memoryStore, type ClientStorage } from "../storage/index.ts";
import { fakeFetch, json, type Answer } from "../testing/fakeFetch.ts";
import { SignInScreen } from "./SignInScreen.tsx";
import { mountRoot } from "../testing/reactRoot.ts";

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  ({ container, root } = mountRoot());
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

async function render(initial: Record<string, string>, fetch: typeof globalThis.fetch) {
  const store = memoryStore(initial);
  const storage: ClientStorage = createClientStorage(() => store);
  const state: SignInState = createSignInState({ storage, reload: vi.fn() });
  await act(async () => {
    root.render(
      <SignInProvider state={state}>
        <SignInScreen surface="vantle" storage={storage} fetch={fetch} />
      </SignInProvider>,
    );
    await Promise.resolve();
  });
  return { store, state };
}

function el(selector: string): HTMLElement {
  const found = container.querySelector<HTMLElement>(selector);
  if (!found) throw new Error(`no element ${selector}`);
  return found;
}

function input(selector: string): HTMLInputElement {
  return el(selector) as HTMLInputElement;
}

function button(selector: string): HTMLButtonElement {
  return el(selector) as HTMLButtonElement;
}

async function type(selector: string, value: string) {
  const field = input(selector);
  await act(async () => {
    // React tracks the value it set last; the prototype's setter changes the
    // value behind its back, as typing does, so the input event is not ignored.
    // eslint-disable-next-line @typescript-eslint/unbound-method
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await Promise.resolve();
  });
}

async function click(selector: string) {
  await act(async () => {
    el(selector).click();
    await Promise.resolve();
  });
}

async function pressEnter(selector: string) {
  await act(async () => {
    el(selector).dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    await Promise.resolve();
  });
}

const ENV = "[data-testid=env-button]";
const SUBMIT = ".auth-btn";

describe("sign-in screen", () => {
  it("on first start stores main and shows the plain environment button", async () => {
    const { store } = await render({}, fakeFetch().fetch);
    expect(store.entries().systemEnv).toBe("main");
    expect(el(ENV).textContent).toBe("main");
    expect(el(ENV).className).toBe("os-btn os-btn-border--dark");
    expect(el(".os-tag").textContent).toBe("unknown");
  });

  it("cycles the environment, marks non-main ones and keeps what was typed", async () => {
    const { store } = await render({}, fakeFetch().fetch);
    await type("[name=email]", "ada@example.com");
    const seen: [string, boolean][] = [];
    for (let i = 0; i < 3; i++) {
      await click(ENV);
      seen.push([el(ENV).textContent, el(ENV).classList.contains("os-btn--env-alt")]);
    }
    expect(seen).toEqual([
      ["demo", true],
      ["local", true],
      ["main", false],
    ]);
    expect(store.entries().systemEnv).toBe("main");
    expect(input("[name=email]").value).toBe("ada@example.com");
  });

  it("disables Sign In until both fields are filled", async () => {
    await render({}, fakeFetch().fetch);
    const states = [];
    states.push(button(SUBMIT).disabled);
    await type("[name=email]", "ada@example.com");
    states.push(button(SUBMIT).disabled);
    await type("[name=password]", "pw");
    states.push(button(SUBMIT).disabled);
    expect(states).toEqual([true, true, false]);
  });

  it("submits on Enter in the password field even with an empty email", async () => {
    const { fetch, calls } = fakeFetch(json(401, { error: "Unknown user" }));
    await render({ mainClientApi: "https://org.example.com/" }, fetch);
    await type("[name=password]", "pw");
    await pressEnter("[name=password]");
    expect(calls).toHaveLength(1);
    expect(el(".auth-msg.auth-msg--error").textContent).toBe("Unknown user");
    expect(input("[name=password]").value).toBe("pw");
  });

  it("is busy while the exchange runs and signs in with the token", async () => {
    let answer: (r: Response) => void = () => undefined;
    const fetch = vi.fn(
      () =>
        new Promise<Response>((resolve) => {
          answer = resolve;
        }),
    );
    const { store, state } = await render(
      { systemEnv: "demo", demoClientApi: "https://org.example.com/" },
      fetch,
    );
    await type("[name=email]", "ada@example.com");
    await type("[name=password]", "pw");
    await click(SUBMIT);
    expect(el(SUBMIT).textContent).toBe("Signing in…");
    expect(button(SUBMIT).disabled).toBe(true);
    await pressEnter("[name=password]");
    expect(fetch).toHaveBeenCalledOnce();
    await act(async () => {
      answer(new Response(JSON.stringify({ accessToken: "tok" }), { status: 200 }));
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(store.entries().demoAccessToken).toBe("tok");
    expect(state.authed()).toBe(true);
  });

  it.each<[string, Answer, string]>([
    [
      "a network failure",
      new TypeError("Load failed"),
      "Cannot reach the server at https://org.example.com",
    ],
    ["an HTML answer", { status: 502, body: "<html/>" }, "Auth Error"],
  ])("shows %s as %j and clears the busy mark", async (_case, failure, message) => {
    await render({ mainClientApi: "https://org.example.com/" }, fakeFetch(failure).fetch);
    await type("[name=email]", "a@b.c");
    await type("[name=password]", "pw");
    await click(SUBMIT);
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(el(".auth-msg--error").textContent).toBe(message);
    expect(el(SUBMIT).textContent).toBe("Sign In");
  });

  describe("server address control", () => {
    it("refuses an invalid address with an inline error and saves a valid one with /", async () => {
      const { store } = await render({ systemEnv: "local" }, fakeFetch().fetch);
      expect(el("[data-testid=server-address]").textContent).toBe("set server");
      await click("[data-testid=server-address]");
      await type("[name=clientApi]", "ftp://files.example.com");
      await click("[data-testid=server-address-save]");
      expect(el("[role=alert]").textContent).toMatch(/http:\/\/ or https:\/\//);
      expect(store.entries().localClientApi).toBeUndefined();
      await type("[name=clientApi]", "http://127.0.0.1:4100");
      await click("[data-testid=server-address-save]");
      expect(store.entries().localClientApi).toBe("http://127.0.0.1:4100/");
      expect(el("[data-testid=server-address]").textContent).toBe("server");
    });

    it("edits the address of the environment on the button", async () => {
      const { store } = await render(
        { mainClientApi: "https://org.example.com/" },
        fakeFetch().fetch,
      );
      await click(ENV);
      await click("[data-testid=server-address]");
      expect(input("[name=clientApi]").value).toBe("");
      await type("[name=clientApi]", "https://demo.example.com");
      await click("[data-testid=server-address-save]");
      expect(store.entries()).toMatchObject({
        mainClientApi: "https://org.example.com/",
        demoClientApi: "https://demo.example.com/",
      });
    });
  });
});
