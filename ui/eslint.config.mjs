// Lint of the browser front end (src/) and its unit tests (test/).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['src/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.browser },
    rules: {
      'no-unused-vars': ['error', { args: 'none' }],
      // Markup is built with html`` only: assigning a template string to innerHTML bypasses escaping.
      'no-restricted-syntax': ['error',
        { selector: "AssignmentExpression[left.property.name='innerHTML'][right.type='TemplateLiteral']", message: 'Build markup with html`` and setHtml().' },
        { selector: "CallExpression[callee.property.name='insertAdjacentHTML']", message: 'Build markup with html`` and setHtml().' }],
    },
  },
  {
    files: ['test/**/*.mjs', 'eslint.config.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
