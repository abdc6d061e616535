// The data intake subsystem's entry: the modeling view of the administration
// shell, which holds the tree, the review and the uploads.

export { ModelingView } from "./modeling/ModelingView.tsx";
