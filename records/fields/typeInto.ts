// Component tests: typing into an input as a user does.

import { act } from "react";

export function typeInto(input: HTMLInputElement, text: string): void {
  act(() => {
    // React tracks the value it set last; the prototype's setter changes the
    // value behind its back, as typing does, so the input event is not ignored.
    // eslint-disable-next-line @typescript-eslint/unbound-method
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
