#pragma once
// A dataset's data packet as XML, the client dataset's file format: the
// field definitions in the metadata, then one ROW element per record with a
// value attribute per non-null field.
//
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="FORMNAME" fieldtype="string" WIDTH="100"/>
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW FORMNAME="ZQ_VIS_REA"/></ROWDATA></DATAPACKET>
//
// Dates are written yyyymmdd, times hh:nn:sszzz, time stamps
// yyyymmddThh:nn:sszzz, decimals with a point, blobs as Base64.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/data/data_packet.h"

namespace fw::data {

class ClientDataSet;

//! Thrown by the readers on a text that is not a data packet.
class DataPacketXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The packet's fields and rows (its change log is not written); without
//! `rows` only the field definitions.
std::string DataPacketToXml(const DataPacket& packet, bool rows = true);
//! Reads what DataPacketToXml writes, typed by the field definitions.
DataPacket DataPacketFromXml(std::string_view xml);

//! The dataset's visible rows (or only its fields) written to a file.
void SaveDataSetXml(const ClientDataSet& dataset, const std::filesystem::path& file, bool rows = true);
//! Loads a file written by SaveDataSetXml into a dataset (opened).
void LoadDataSetXml(ClientDataSet& dataset, const std::filesystem::path& file);

}  // namespace fw::data
