// Reads each OpenQASM 2.0 file named on the command line with an independent
// reader and simulator (the quantum-circuit package, pinned by
// package-lock.json beside this file), and prints one JSON line a file:
//   {"file": ..., "problems": [...], "qubits": n, "state": [[re, im], ...]}
// problems holds every complaint of the reader: syntax errors, anything it
// says while reading, and any gate it does not know that the file does not
// declare opaque. state is the simulated state from |0...0>, index bit r
// being qubit r, for a file without opaque gates (the simulator cannot apply
// those). With --check first, it prints only the lines of files with
// problems, and exits with status 1 when there is one. The package is found
// through NODE_PATH.
"use strict";

const fs = require("fs");
const QuantumCircuit = require("quantum-circuit");

// The reader and its parser report by console; catch what they say.
function saying(what) {
    const said = [];
    const kept = [console.log, console.warn, console.error];
    console.log = console.warn = console.error = (...parts) => said.push(parts.join(" "));
    try {
        what();
    } catch (error) {
        said.push("raised " + error);
    } finally {
        [console.log, console.warn, console.error] = kept;
    }
    return said;
}

function read(file) {
    const text = fs.readFileSync(file, "utf8");
    const opaque = new Set(Array.from(text.matchAll(/^opaque ([a-z][A-Za-z0-9_]*)/gm), (m) => m[1]));
    const circuit = new QuantumCircuit();
    const problems = [];
    const said = saying(() =>
        circuit.importQASM(text, (errors) => {
            for (const error of errors)
                problems.push(`line ${error.line}:${error.col}: ${error.msg}`);
        }));
    problems.push(...said);
    const result = { file, problems, qubits: circuit.numQubits };
    // The simulator skips a gate it does not know, saying so: allowed for
    // the opaque gates alone.
    for (const line of saying(() => circuit.run())) {
        const unknown = /^Unknown gate "(.*)"\.$/.exec(line);
        if (!unknown || !opaque.has(unknown[1]))
            problems.push(line);
    }
    if (opaque.size === 0) {
        result.state = [];
        for (let i = 0; i < 2 ** circuit.numQubits; ++i) {
            const amplitude = circuit.state[i];
            result.state.push(amplitude ? [amplitude.re, amplitude.im] : [0, 0]);
        }
    }
    return result;
}

const check = process.argv[2] === "--check";
let failed = false;
for (const file of process.argv.slice(check ? 3 : 2)) {
    const result = read(file);
    if (check && result.problems.length === 0)
        continue;
    failed = failed || result.problems.length > 0;
    process.stdout.write(JSON.stringify(result) + "\n");
}
process.exitCode = check && failed ? 1 : 0;
