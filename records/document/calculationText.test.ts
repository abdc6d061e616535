import { describe, expect, it } from "vitest";
import { calculationBody, refusal } from "./calculationText.ts";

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
  ])("compiles %s", (_name, source) => {
    expect(refusal(calculationBody(source))).toBeNull();
  });

  it.each([
    ["an import expression", "(doc) => { import('https://example.com/x.js'); return {}; }"],
    ["an awaited import", "async (doc) => { await import('./x.js'); return {}; }"],
    ["an import in a default value", "(doc, m = import('x')) => ({})"],
    ["an import deep inside", "(doc) => ({ a: [1, { b: () => import('x') }] })"],
    ["import.meta", "(doc) => ({ url: import.meta.url })"],
    ["an import with spaces", "(doc) => import /* c */ ('x')"],
  ])("refuses %s", (_name, source) => {
    expect(refusal(calculationBody(source))).toMatch(/cannot load modules/);
  });

  it.each([
    ["text that does not parse", "function (doc) { return { ; }"],
    ["text that closes the wrapper early", "(doc) => ({})); import('x'"],
  ])("refuses %s with its syntax error", (_name, source) => {
    expect(refusal(calculationBody(source))).toMatch(/^SyntaxError/);
  });
});
