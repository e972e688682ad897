import { describe, expect, it } from 'vitest';
import {
  EMPTY_TEMPLATE_MESSAGE,
  exampleCompositionRequest,
  getTemplateRequest,
  JSON_TEMPLATE_MESSAGE,
  templateUploadRefusal,
  uploadTemplateRequest,
} from './templateRequests';

describe('template upload checks', () => {
  it.each([
    ['', EMPTY_TEMPLATE_MESSAGE],
    [' \n\t ', EMPTY_TEMPLATE_MESSAGE],
    ['{"templateId":"x"}', JSON_TEMPLATE_MESSAGE],
    ['\n  [1, 2]', JSON_TEMPLATE_MESSAGE],
    ['<?xml version="1.0"?><template/>', null],
    ['  <template>{</template>', null],
    ['not xml at all', null],
  ])('%j: %j', (text, refusal) => {
    expect(templateUploadRefusal(text)).toBe(refusal);
  });
});

describe('template requests', () => {
  it('uploads the text untrimmed as XML, asking for the stored template back', () => {
    expect(uploadTemplateRequest('\n<template/>\n')).toEqual({
      method: 'POST',
      path: '/definition/template/adl1.4',
      accept: 'application/xml',
      headers: { 'Content-Type': 'application/xml', Prefer: 'return=representation' },
      body: '\n<template/>\n',
    });
  });

  it('sends the id as typed, trailing blank and slash encoded', () => {
    expect(getTemplateRequest('vital signs/v1 ', 'application/xml')).toEqual({
      method: 'GET',
      path: '/definition/template/adl1.4/vital%20signs%2Fv1%20',
      accept: 'application/xml',
    });
  });

  it.each([
    ['JSON', 'application/json'],
    ['XML', 'application/xml'],
    ['FLAT', 'application/json'],
    ['STRUCTURED', 'application/json'],
  ])('asks for an example in %s with Accept %s', (format, accept) => {
    expect(exampleCompositionRequest('t 1', format)).toEqual({
      method: 'GET',
      path: '/definition/template/adl1.4/t%201/example',
      query: { format },
      accept,
    });
  });
});
