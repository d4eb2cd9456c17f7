// The web benchmarks' command lines: options as "--name value" anywhere,
// and the other arguments, in order, once the options are taken.
export function commandLine(argv = process.argv.slice(2)) {
  const rest = [...argv];
  const option = (name, fallback) => {
    const at = rest.indexOf(name);
    return at >= 0 ? rest.splice(at, 2)[1] : fallback;
  };
  return { option, rest };
}
