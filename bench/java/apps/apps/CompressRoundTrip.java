package apps;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import org.apache.commons.compress.archivers.tar.TarArchiveEntry;
import org.apache.commons.compress.archivers.tar.TarArchiveInputStream;
import org.apache.commons.compress.archivers.tar.TarArchiveOutputStream;
import org.apache.commons.compress.compressors.bzip2.BZip2CompressorInputStream;
import org.apache.commons.compress.compressors.bzip2.BZip2CompressorOutputStream;

// A tar of generated text files compressed with bzip2 and read back, N times.
public final class CompressRoundTrip {
  public static void main(String[] args) throws IOException {
    int n = Integer.parseInt(args[0]);
    byte[][] files = new byte[8][];
    for (int f = 0; f < files.length; f++) {
      StringBuilder s = new StringBuilder();
      for (int i = 0; i < 1500; i++) {
        s.append("line ").append(i * (f + 1)).append(" of file ").append(f)
            .append(i % 5 == 0 ? " with some repeated words words words\n" : "\n");
      }
      files[f] = s.toString().getBytes(StandardCharsets.UTF_8);
    }
    long check = 0;
    byte[] buffer = new byte[4096];
    for (int round = 0; round < n; round++) {
      ByteArrayOutputStream packed = new ByteArrayOutputStream();
      try (TarArchiveOutputStream tar =
          new TarArchiveOutputStream(new BZip2CompressorOutputStream(packed))) {
        for (int f = 0; f < files.length; f++) {
          TarArchiveEntry e = new TarArchiveEntry("dir/file" + f + ".txt");
          e.setSize(files[f].length);
          e.setModTime(0L);
          tar.putArchiveEntry(e);
          tar.write(files[f]);
          tar.closeArchiveEntry();
        }
      }
      check += packed.size();
      try (TarArchiveInputStream tar = new TarArchiveInputStream(
          new BZip2CompressorInputStream(new ByteArrayInputStream(packed.toByteArray())))) {
        TarArchiveEntry e;
        while ((e = tar.getNextEntry()) != null) {
          check += e.getName().length();
          check += drain(tar, buffer);
        }
      }
    }
    System.out.println("CompressRoundTrip " + n + ": checksum " + check);
  }

  private static long drain(InputStream in, byte[] buffer) throws IOException {
    long sum = 0;
    for (int k; (k = in.read(buffer)) > 0; ) {
      for (int i = 0; i < k; i++) {
        sum += buffer[i];
      }
    }
    return sum;
  }
}
