import { parse } from "acorn";
import { describe, expect, it } from "vitest";
import { moduleLoadRefusal } from "./calculationScope.ts";
import { createInProcessEvaluator } from "./evaluator.ts";

/** What the evaluator answers for one calculation text: null, or its compile error. */
async function compileError(source: string): Promise<string | null> {
  const evaluator = createInProcessEvaluator();
  const errors = await evaluator.compile([source]);
  evaluator.dispose();
  return errors[0]?.error ?? null;
}

describe("the calculation check", () => {
  it.each([
    ["a property named import", "(doc) => ({ total: doc.import })"],
    ["a computed property named import", "(doc) => ({ total: doc['import'] })"],
    ["the word in a text", "(doc) => ({ note: 'import this' })"],
    ["the word in a template", "(doc) => ({ note: `import(${doc.x})` })"],
    ["the word in a line comment", "(doc) => { // import('x')\n return {}; }"],
    ["the word in a block comment", "function (doc) { /* import.meta */ return {}; }"],
    ["an object key named import", "(doc) => ({ import: 1, meta: 2 })"],
    ["a method named import", "(doc) => ({ import() { return 1; } }).import()"],
    ["a calculation ending in a comment", "(doc) => ({}) // the end"],
  ])("compiles %s", async (_name, source) => {
    expect(await compileError(source)).toBeNull();
  });

  it.each([
    ["an import expression", "(doc) => { import('https://example.com/x.js'); return {}; }"],
    ["an awaited import", "async (doc) => { await import('./x.js'); return {}; }"],
    ["an import in a default value", "(doc, m = import('x')) => ({})"],
    ["an import deep inside", "(doc) => ({ a: [1, { b: () => import('x') }] })"],
    ["import.meta", "(doc) => ({ url: import.meta.url })"],
    ["an import with spaces", "(doc) => import /* c */ ('x')"],
  ])("refuses %s", async (_name, source) => {
    expect(await compileError(source)).toBe("SyntaxError: calculations cannot load modules");
  });

  it.each([
    ["text that does not parse", "function (doc) { return { ; }"],
    ["text that closes the wrapper early", "(doc) => ({})); import('x'"],
  ])("refuses %s with its syntax error", async (_name, source) => {
    expect(await compileError(source)).toMatch(/^SyntaxError: /);
  });

  it.each([
    ["import(", "return import('x')", "calculations cannot load modules"],
    ["an import statement", "import x from 'y'; return x", "calculations cannot load modules"],
    ["an export statement", "export const a = 1; return a", "calculations cannot load modules"],
    ["the word as a property", "return doc.import", null],
  ])("parses a body with %s", (_name, body, refused) => {
    expect(moduleLoadRefusal(body, parse)).toBe(refused);
  });
});
