// Our own operational template (OPT 1.4): an encounter holding one blood-pressure observation.
import { escapeXml } from './xml.ts';

function occurrences(lower: number, upper: number | null): string {
  return `<occurrences><lower_included>true</lower_included><upper_included>${upper !== null}</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>${upper === null}</upper_unbounded><lower>${lower}</lower>${upper !== null ? `<upper>${upper}</upper>` : ''}</occurrences>`;
}

function element(nodeId: string, value: string): string {
  return `
                  <children xsi:type="C_COMPLEX_OBJECT">
                    <rm_type_name>ELEMENT</rm_type_name>
                    ${occurrences(0, 1)}
                    <node_id>${nodeId}</node_id>
                    <attributes xsi:type="C_SINGLE_ATTRIBUTE">
                      <rm_attribute_name>value</rm_attribute_name>
                      <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>0</lower><upper>1</upper></existence>
                      ${value}
                    </attributes>
                  </children>`;
}

function quantity(units: string): string {
  return `<children xsi:type="C_DV_QUANTITY">
                        <rm_type_name>DV_QUANTITY</rm_type_name>
                        ${occurrences(1, 1)}
                        <node_id/>
                        <property><terminology_id><value>openehr</value></terminology_id><code_string>125</code_string></property>
                        <list><magnitude><lower_included>true</lower_included><upper_included>false</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>0</lower><upper>1000</upper></magnitude><units>${units}</units></list>
                      </children>`;
}

const TEXT = `<children xsi:type="C_COMPLEX_OBJECT">
                        <rm_type_name>DV_TEXT</rm_type_name>
                        ${occurrences(1, 1)}
                        <node_id/>
                      </children>`;

function term(code: string, text: string, description: string): string {
  return `<term_definitions code="${code}"><items id="text">${text}</items><items id="description">${description}</items></term_definitions>`;
}

/** The OPT XML text of the template under the given id, concept and uid. */
export function vitalSignsOpt(rawTemplateId: string, rawConcept: string, uid: string): string {
  const templateId = escapeXml(rawTemplateId);
  const concept = escapeXml(rawConcept);
  return `<?xml version="1.0" encoding="UTF-8"?>
<template xmlns="http://schemas.openehr.org/v1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <language><terminology_id><value>ISO_639-1</value></terminology_id><code_string>en</code_string></language>
  <description>
    <original_author id="name">Vintrel tests</original_author>
    <lifecycle_state>published</lifecycle_state>
    <details>
      <language><terminology_id><value>ISO_639-1</value></terminology_id><code_string>en</code_string></language>
      <purpose>Blood pressure readings for the test server.</purpose>
    </details>
  </description>
  <uid><value>${uid}</value></uid>
  <template_id><value>${templateId}</value></template_id>
  <concept>${concept}</concept>
  <definition>
    <rm_type_name>COMPOSITION</rm_type_name>
    ${occurrences(1, 1)}
    <node_id/>
    <attributes xsi:type="C_MULTIPLE_ATTRIBUTE">
      <rm_attribute_name>content</rm_attribute_name>
      <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>0</lower><upper>1</upper></existence>
      <children xsi:type="C_ARCHETYPE_ROOT">
        <rm_type_name>OBSERVATION</rm_type_name>
        ${occurrences(0, null)}
        <node_id>at0000</node_id>
        <attributes xsi:type="C_SINGLE_ATTRIBUTE">
          <rm_attribute_name>data</rm_attribute_name>
          <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>1</lower><upper>1</upper></existence>
          <children xsi:type="C_COMPLEX_OBJECT">
            <rm_type_name>HISTORY</rm_type_name>
            ${occurrences(1, 1)}
            <node_id>at0001</node_id>
            <attributes xsi:type="C_MULTIPLE_ATTRIBUTE">
              <rm_attribute_name>events</rm_attribute_name>
              <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>0</lower><upper>1</upper></existence>
              <children xsi:type="C_COMPLEX_OBJECT">
                <rm_type_name>POINT_EVENT</rm_type_name>
                ${occurrences(0, null)}
                <node_id>at0006</node_id>
                <attributes xsi:type="C_SINGLE_ATTRIBUTE">
                  <rm_attribute_name>data</rm_attribute_name>
                  <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>1</lower><upper>1</upper></existence>
                  <children xsi:type="C_COMPLEX_OBJECT">
                    <rm_type_name>ITEM_TREE</rm_type_name>
                    ${occurrences(1, 1)}
                    <node_id>at0003</node_id>
                    <attributes xsi:type="C_MULTIPLE_ATTRIBUTE">
                      <rm_attribute_name>items</rm_attribute_name>
                      <existence><lower_included>true</lower_included><upper_included>true</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>false</upper_unbounded><lower>0</lower><upper>1</upper></existence>${element('at0004', quantity('mm[Hg]'))}${element('at0005', quantity('mm[Hg]'))}${element('at0033', TEXT)}
                      <cardinality><is_ordered>false</is_ordered><is_unique>false</is_unique><interval><lower_included>true</lower_included><upper_included>false</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>true</upper_unbounded><lower>1</lower></interval></cardinality>
                    </attributes>
                  </children>
                </attributes>
              </children>
              <cardinality><is_ordered>true</is_ordered><is_unique>false</is_unique><interval><lower_included>true</lower_included><upper_included>false</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>true</upper_unbounded><lower>1</lower></interval></cardinality>
            </attributes>
          </children>
        </attributes>
        <archetype_id><value>openEHR-EHR-OBSERVATION.blood_pressure.v2</value></archetype_id>
        ${term('at0000', 'Blood pressure', 'The local measurement of arterial blood pressure.')}
        ${term('at0001', 'History', 'History structural node.')}
        ${term('at0003', 'blood pressure', 'Tree structure.')}
        ${term('at0004', 'Systolic', 'Peak systemic arterial blood pressure.')}
        ${term('at0005', 'Diastolic', 'Minimum systemic arterial blood pressure.')}
        ${term('at0006', 'Any event', 'Default, unspecified point in time.')}
        ${term('at0033', 'Comment', 'Additional narrative about the measurement.')}
      </children>
      <cardinality><is_ordered>false</is_ordered><is_unique>false</is_unique><interval><lower_included>true</lower_included><upper_included>false</upper_included><lower_unbounded>false</lower_unbounded><upper_unbounded>true</upper_unbounded><lower>0</lower></interval></cardinality>
    </attributes>
    <archetype_id><value>openEHR-EHR-COMPOSITION.encounter.v1</value></archetype_id>
    <template_id><value>${templateId}</value></template_id>
    ${term('at0000', 'Encounter', 'Interaction, contact or care event between a subject of care and healthcare provider(s).')}
  </definition>
</template>
`;
}
