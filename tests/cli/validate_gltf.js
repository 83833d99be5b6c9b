// Validates a .gltf or .glb file with the Khronos glTF validator and prints its issues.
// Usage: node validate_gltf.js FILE. Exit 0 when the report has no errors, 1 when it has,
// 2 when the file cannot be read or the validator cannot be loaded. The last line gives the
// vertex and triangle totals the validator counted.
'use strict';
const fs = require('fs');

let validator;
try {
  validator = require('gltf-validator');
} catch (e) {
  console.error('validate_gltf: cannot load gltf-validator (' + e.message + ')');
  process.exit(2);
}

const file = process.argv[2];
if (!file) {
  console.error('usage: node validate_gltf.js FILE');
  process.exit(2);
}
let bytes;
try {
  bytes = new Uint8Array(fs.readFileSync(file));
} catch (e) {
  console.error('validate_gltf: ' + e.message);
  process.exit(2);
}

validator.validateBytes(bytes, {uri: file, maxIssues: 0, writeTimestamp: false}).then(
    (report) => {
      const issues = report.issues;
      for (const m of issues.messages) {
        const severity = ['error', 'warning', 'info', 'hint'][m.severity] || 'issue';
        console.log(severity + ' ' + m.code + ' ' + (m.pointer || '') + ' ' + m.message);
      }
      console.log(file + ': ' + issues.numErrors + ' errors, ' + issues.numWarnings +
                  ' warnings, ' + issues.numInfos + ' infos');
      const info = report.info || {};
      console.log('counts: ' + info.totalVertexCount + ' vertices, ' + info.totalTriangleCount +
                  ' triangles');
      process.exit(issues.numErrors > 0 ? 1 : 0);
    },
    (error) => {
      console.error('validate_gltf: ' + error);
      process.exit(1);
    });
